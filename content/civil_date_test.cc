/*
 * Checks the calendar arithmetic in civil_date. Days are numbered from 1970-01-01 and weekdays run
 * from 0 = Sunday. A round trip covers every day of years -32767 to 32767. IsCalendarValid must
 * agree with IsValidDate for positive years, and date additions must return false rather than
 * clamp or leave that range.
 */
#include "content/civil_date.h"

#include <gtest/gtest.h>

#include "common/entry_date.h"

namespace quorvane {
namespace {

TEST(CivilDateTest, DayNumbersAndWeekdays) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(WeekdayFromDays(0), 4);  // Thursday
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  // Day numbers before the epoch are negative, and the weekday of day -1 comes out as 3, not a
  // negative remainder.
  EXPECT_EQ(WeekdayFromDays(-1), 3);
  EXPECT_EQ(WeekdayFromDays(DaysFromCivil(2024, 5, 15)), 3);       // Wednesday
  EXPECT_EQ(WeekdayFromDays(DaysFromCivil(1, 1, 1)), 1);           // Monday
  EXPECT_EQ(DaysFromCivil(0, 3, 1) - DaysFromCivil(0, 2, 28), 2);  // year 0 is leap
}

TEST(CivilDateTest, RoundTripOverTheWholeCalendar) {
  const std::int64_t first = DaysFromCivil(-32767, 1, 1);
  const std::int64_t last = DaysFromCivil(32767, 12, 31);
  CivilDate expected{-32767, 1, 1};
  // Steps one day at a time through the whole range and advances the expected date by hand with
  // DaysInMonth, so CivilFromDays and DaysFromCivil are both checked against an independent count.
  for (std::int64_t days = first; days <= last; ++days) {
    const CivilDate date = CivilFromDays(days);
    ASSERT_EQ(date, expected) << days;
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
    if (++expected.day > DaysInMonth(expected.year, expected.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

TEST(CivilDateTest, ValidityMatchesTheCommonCheckForPositiveYears) {
  // IsCalendarValid is compared only for positive years. The four checks after the loop show it
  // also accepts year 0 and years down to -32767, and they pin both ends of that range.
  for (int year : {1, 1900, 2000, 2023, 2024, 2100, 32767}) {
    for (int month = 0; month <= 13; ++month) {
      for (int day = 0; day <= 32; ++day) {
        ASSERT_EQ(IsCalendarValid(year, month, day), IsValidDate(year, month, day))
            << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_TRUE(IsCalendarValid(0, 2, 29));
  EXPECT_TRUE(IsCalendarValid(-32767, 1, 1));
  EXPECT_FALSE(IsCalendarValid(-32768, 12, 31));
  EXPECT_FALSE(IsCalendarValid(32768, 1, 1));
}

struct AddCase {
  CivilDate from;
  std::int64_t years, months, days;
  bool ok;
  CivilDate to;
};

TEST(CivilDateTest, ArithmeticRefusesWhatLeavesTheCalendar) {
  // Failures include a day missing from the target month (January 31 plus a month, February 29
  // plus a year), results outside years -32767 to 32767, counts far beyond that range, and an
  // invalid starting date.
  const AddCase cases[] = {
      {{2024, 5, 15}, 0, 0, -3, true, {2024, 5, 12}},
      {{2024, 5, 15}, 0, 0, 14, true, {2024, 5, 29}},
      {{2024, 5, 15}, -1, 0, 0, true, {2023, 5, 15}},
      {{2024, 1, 31}, 0, 1, 0, false, {2024, 1, 31}},  // no clamping to Feb 29
      {{2024, 2, 29}, 1, 0, 0, false, {2024, 2, 29}},
      {{2024, 2, 29}, 4, 0, 0, true, {2028, 2, 29}},
      {{2024, 12, 15}, 0, 1, 0, true, {2025, 1, 15}},
      {{2024, 1, 15}, 0, -1, 0, true, {2023, 12, 15}},
      {{2024, 1, 15}, 0, -25, 0, true, {2021, 12, 15}},
      {{2024, 1, 15}, 0, 2147483647, 0, false, {2024, 1, 15}},
      {{32767, 12, 31}, 0, 0, 1, false, {32767, 12, 31}},
      {{-32767, 1, 1}, 0, 0, -1, false, {-32767, 1, 1}},
      {{1, 1, 1}, 0, 0, -1, true, {0, 12, 31}},
      {{2024, 1, 1}, 0, 0, -2147483648LL, false, {2024, 1, 1}},
      {{2024, 1, 1}, 0, 0, 9000000000000000000LL, false, {2024, 1, 1}},
      {{2024, 1, 1}, 40000, 0, 0, false, {2024, 1, 1}},
      {{2024, 13, 1}, 0, 0, 0, false, {2024, 13, 1}},
  };
  for (const AddCase& c : cases) {
    CivilDate date = c.from;
    // The three steps run in order and stop at the first one that fails.
    const bool ok = AddYears(date, c.years) && AddMonths(date, c.months) && AddDays(date, c.days);
    EXPECT_EQ(ok, c.ok) << c.from.year << "-" << c.from.month << "-" << c.from.day;
    if (ok) {
      EXPECT_EQ(date, c.to);
    } else if (c.years == 0 && c.months == 0) {
      // This check is reached only when years and months are zero, because an earlier step that
      // succeeded would already have moved the date before a later failure.
      EXPECT_EQ(date, c.from);
    }
  }
}

}  // namespace
}  // namespace quorvane
