/*
 * Tests the equinox formula against the almanac's days for every year from 1900 to 2099, and for
 * years outside that range. IsHoliday is checked on a national-holiday calendar read from JSON, on
 * nth and last weekday rules built by hand, and on availability, enactment order and type
 * fallback.
 */
#include "content/holiday.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// The equinox days of the almanac for 1900-2099, by the year's remainder
// modulo 4 and the last year of each run.
int PublishedVernalEquinox(int year) {
  // Each remainder class drops by one day after its listed last years. For example, 2024 has
  // remainder 0 and lies after 1956 but not after 2088, so its day is 20.
  switch (year % 4) {
    case 0:
      return year <= 1956 ? 21 : year <= 2088 ? 20 : 19;
    case 1:
      return year <= 1989 ? 21 : 20;
    case 2:
      return year <= 2022 ? 21 : 20;
    default:
      return year <= 1923 ? 22 : year <= 2055 ? 21 : 20;
  }
}

// The September days follow the same scheme: 2024 has remainder 0 and lies after 2008, so its day
// is 22.
int PublishedAutumnalEquinox(int year) {
  switch (year % 4) {
    case 0:
      return year <= 2008 ? 23 : 22;
    case 1:
      return year <= 1917 ? 24 : year <= 2041 ? 23 : 22;
    case 2:
      return year <= 1946 ? 24 : year <= 2074 ? 23 : 22;
    default:
      return year <= 1979 ? 24 : 23;
  }
}

// Compares both equinoxes in all 200 years of the fitted range, and streams the year into any
// failure message.
TEST(EquinoxTest, MatchesThePublishedDaysFrom1900To2099) {
  for (int year = 1900; year <= 2099; ++year) {
    EXPECT_EQ(EquinoxDay(year, true), PublishedVernalEquinox(year)) << year;
    EXPECT_EQ(EquinoxDay(year, false), PublishedAutumnalEquinox(year)) << year;
  }
}

// Outside the almanac's years the linear rule around 2000 applies as it is.
TEST(EquinoxTest, LinearRuleOutsideTheTable) {
  // For the 1899 vernal equinox: t = -101 and drift is about -24.46; adding 20.69115 and
  // subtracting trunc(-25.25) = -25 gives 21.23, so 21.
  EXPECT_EQ(EquinoxDay(1899, true), 21);
  EXPECT_EQ(EquinoxDay(1899, false), 23);
  // For the 2100 vernal equinox: 24.22 + 20.69115 - 25 = 19.91, which truncates to 19.
  EXPECT_EQ(EquinoxDay(2100, true), 19);
  EXPECT_EQ(EquinoxDay(2100, false), 22);
}

// A calendar like the one the page keeps: the national holidays with the
// enactments of their laws, including the one-off days.
const char kNationalHolidays[] = R"([
  {"name": "new-year", "available": true, "keyword": ["元日"],
   "enactment": [{"start": 1949, "month": 1, "day": 1}]},
  {"name": "coming-of-age", "available": true, "keyword": ["成人の日"],
   "enactment": [{"start": 1949, "end": 1999, "month": 1, "day": 15},
                 {"start": 2000, "month": 1, "nth": 2, "week": 1}]},
  {"name": "vernal", "available": true, "keyword": ["春分の日"],
   "enactment": [{"start": 1949, "type": "vernal-equinox-day"}]},
  {"name": "enthronement", "available": true, "keyword": ["即位の日"],
   "enactment": [{"start": 2019, "end": 2019, "month": 5, "day": 1}]},
  {"name": "enthronement-ceremony", "available": true, "keyword": ["即位礼正殿の儀"],
   "enactment": [{"start": 2019, "end": 2019, "month": 10, "day": 22}]},
  {"name": "marine", "available": true, "keyword": ["海の日"],
   "enactment": [{"start": 1996, "end": 2002, "month": 7, "day": 20},
                 {"start": 2003, "end": 2019, "month": 7, "nth": 3, "week": 1},
                 {"start": 2020, "end": 2020, "month": 7, "day": 23},
                 {"start": 2021, "end": 2021, "month": 7, "day": 22},
                 {"start": 2022, "month": 7, "nth": 3, "week": 1}]},
  {"name": "mountain", "available": true, "keyword": ["山の日"],
   "enactment": [{"start": 2016, "end": 2019, "month": 8, "day": 11},
                 {"start": 2020, "end": 2020, "month": 8, "day": 10},
                 {"start": 2021, "end": 2021, "month": 8, "day": 8},
                 {"start": 2022, "month": 8, "day": 11}]},
  {"name": "respect-for-aged", "available": true, "keyword": ["敬老の日"],
   "enactment": [{"start": 1966, "end": 2002, "month": 9, "day": 15},
                 {"start": 2003, "month": 9, "nth": 3, "week": 1}]},
  {"name": "autumnal", "available": true, "keyword": ["秋分の日"],
   "enactment": [{"start": 1948, "type": "autumnal-equinox-day"}]},
  {"name": "sports", "available": true, "keyword": ["体育の日", "スポーツの日"],
   "enactment": [{"start": 1966, "end": 1999, "month": 10, "day": 10},
                 {"start": 2000, "end": 2019, "month": 10, "nth": 2, "week": 1},
                 {"start": 2020, "end": 2020, "month": 7, "day": 24},
                 {"start": 2021, "end": 2021, "month": 7, "day": 23},
                 {"start": 2022, "month": 10, "nth": 2, "week": 1}]},
  {"name": "emperor", "available": true, "keyword": ["天皇誕生日"],
   "enactment": [{"start": 1989, "end": 2018, "month": 12, "day": 23},
                 {"start": 2020, "month": 2, "day": 23}]}
])";

// Names a rule to look up in the calendar, a year, and the month and day expected.
struct HolidayCase {
  const char* rule;
  int year;
  int month;  // 0: does not fall
  int day;
};

// Reads the calendar through ReadAnniversaryRules and checks the boundary years of each enactment,
// including years before a rule starts and gaps between enactments.
TEST(IsHolidayTest, NationalHolidaysAsPublished) {
  const std::vector<AnniversaryRule> rules =
      ReadAnniversaryRules(nlohmann::json::parse(kNationalHolidays));
  // Years at enactment edges matter most. Coming-of-age in 1999 still uses January 15, while 2000
  // switches to the second Monday, January 10. Emperor in 2019 lies between its two enactments, so
  // it does not fall.
  const HolidayCase cases[] = {
      {"new-year", 2019, 1, 1},
      {"new-year", 1948, 0, 0},
      {"coming-of-age", 1999, 1, 15},
      {"coming-of-age", 2000, 1, 10},
      {"coming-of-age", 2019, 1, 14},
      {"coming-of-age", 2020, 1, 13},
      {"coming-of-age", 2021, 1, 11},
      {"coming-of-age", 2024, 1, 8},
      {"coming-of-age", 2025, 1, 13},
      {"vernal", 1979, 3, 21},
      {"vernal", 1999, 3, 21},
      {"vernal", 2019, 3, 21},
      {"vernal", 2020, 3, 20},
      {"vernal", 2023, 3, 21},
      {"vernal", 2024, 3, 20},
      {"vernal", 2025, 3, 20},
      {"vernal", 2026, 3, 20},
      {"enthronement", 2019, 5, 1},
      {"enthronement", 2020, 0, 0},
      {"enthronement-ceremony", 2019, 10, 22},
      {"enthronement-ceremony", 2018, 0, 0},
      {"marine", 1995, 0, 0},
      {"marine", 1999, 7, 20},
      {"marine", 2003, 7, 21},
      {"marine", 2019, 7, 15},
      {"marine", 2020, 7, 23},
      {"marine", 2021, 7, 22},
      {"marine", 2024, 7, 15},
      {"marine", 2025, 7, 21},
      {"mountain", 2015, 0, 0},
      {"mountain", 2019, 8, 11},
      {"mountain", 2020, 8, 10},
      {"mountain", 2021, 8, 8},
      {"mountain", 2024, 8, 11},
      {"respect-for-aged", 1999, 9, 15},
      {"respect-for-aged", 2019, 9, 16},
      {"respect-for-aged", 2020, 9, 21},
      {"respect-for-aged", 2021, 9, 20},
      {"respect-for-aged", 2024, 9, 16},
      {"respect-for-aged", 2025, 9, 15},
      {"autumnal", 1979, 9, 24},
      {"autumnal", 1999, 9, 23},
      {"autumnal", 2012, 9, 22},
      {"autumnal", 2019, 9, 23},
      {"autumnal", 2020, 9, 22},
      {"autumnal", 2023, 9, 23},
      {"autumnal", 2024, 9, 22},
      {"autumnal", 2025, 9, 23},
      {"autumnal", 2026, 9, 23},
      {"sports", 1999, 10, 10},
      {"sports", 2000, 10, 9},
      {"sports", 2019, 10, 14},
      {"sports", 2020, 7, 24},
      {"sports", 2021, 7, 23},
      {"sports", 2024, 10, 14},
      {"sports", 2025, 10, 13},
      {"emperor", 1999, 12, 23},
      {"emperor", 2019, 0, 0},
      {"emperor", 2020, 2, 23},
      {"emperor", 2024, 2, 23},
  };
  for (const HolidayCase& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.year));
    const AnniversaryRule* rule = nullptr;
    // Scans every rule and keeps the last one with the wanted name; the ASSERT below stops the
    // case when the name is absent from the JSON.
    for (const AnniversaryRule& r : rules) {
      if (WideToUtf8(r.name) == c.rule) rule = &r;
    }
    ASSERT_NE(rule, nullptr);
    // Sentinels of -1 make the comparison fail if a true result leaves the month or day unwritten.
    std::int32_t month = -1;
    std::int32_t day = -1;
    const bool falls = IsHoliday(*rule, c.year, &month, &day);
    // A case falls exactly when its month is nonzero, and the date is compared only when the rule
    // falls.
    EXPECT_EQ(falls, c.month != 0);
    if (falls) {
      EXPECT_EQ(month, c.month);
      EXPECT_EQ(day, c.day);
    }
  }
}

// Builds a rule that is available and holds one enactment without years, so that enactment covers
// every year.
AnniversaryRule RuleWith(AnniversaryEnactment enactment) {
  AnniversaryRule rule;
  rule.available = true;
  rule.enactments.push_back(enactment);
  return rule;
}

// Sets only month, nth and week, so IsHoliday takes the weekday branch.
AnniversaryEnactment Weekday(int month, int nth, int week) {
  AnniversaryEnactment e;
  e.has_month = true;
  e.month = month;
  e.has_nth = true;
  e.nth = nth;
  e.has_week = true;
  e.week = week;
  return e;
}

struct WeekdayCase {
  AnniversaryEnactment enactment;
  int year;
  bool falls;
  int month, day;
};

// December 2024 begins on a Sunday, so its fifth Wednesday is day 4 + 28, which is January 1,
// 2025. nth 9, 6, 0 and -1 all take the last weekday. Months 13 and 0, and weeks 8 and -1, fail
// the range check.
TEST(IsHolidayTest, NthAndLastWeekdays) {
  const WeekdayCase cases[] = {
      {Weekday(7, 3, 1), 2024, true, 7, 15},
      {Weekday(10, 5, 1), 2024, true, 11, 4},  // October 2024 has four Mondays
      {Weekday(12, 5, 1), 2024, true, 12, 30},
      {Weekday(12, 5, 3), 2024, true, 1, 1},   // runs into the next month
      {Weekday(5, 0, 0), 2024, true, 5, 26},   // last Sunday
      {Weekday(5, 6, 7), 2024, true, 5, 26},   // 7 is Sunday too
      {Weekday(5, -1, 5), 2024, true, 5, 31},  // last Friday
      {Weekday(2, 9, 4), 2024, true, 2, 29},   // last Thursday of a leap February
      {Weekday(6, 1, 6), 2024, true, 6, 1},
      {Weekday(13, 1, 1), 2024, false, 0, 0},
      {Weekday(0, 1, 1), 2024, false, 0, 0},
      {Weekday(5, 1, 8), 2024, false, 0, 0},
      {Weekday(5, 1, -1), 2024, false, 0, 0},
  };
  for (const WeekdayCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.enactment.month) + "/" + std::to_string(c.enactment.nth) + "/" +
                 std::to_string(c.enactment.week));
    std::int32_t month = 0;
    std::int32_t day = 0;
    EXPECT_EQ(IsHoliday(RuleWith(c.enactment), c.year, &month, &day), c.falls);
    if (c.falls) {
      EXPECT_EQ(month, c.month);
      EXPECT_EQ(day, c.day);
    }
  }
}

TEST(IsHolidayTest, AvailabilityYearsAndTypes) {
  AnniversaryEnactment fixed;
  fixed.has_month = fixed.has_day = true;
  fixed.month = 2;
  fixed.day = 30;  // stored as given; the caller checks it
  AnniversaryRule rule = RuleWith(fixed);
  std::int32_t month = 0;
  std::int32_t day = 0;
  ASSERT_TRUE(IsHoliday(rule, 2024, &month, &day));
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 30);

  // Availability is checked before any enactment, so the same rule now never falls.
  rule.available = false;
  EXPECT_FALSE(IsHoliday(rule, 2024, &month, &day));

  // The first enactment covering the year wins, even over a later better one.
  AnniversaryEnactment untyped;
  untyped.has_start = true;
  untyped.start = 2000;
  untyped.type = u"other";
  AnniversaryEnactment vernal;
  vernal.type = u"Vernal-Equinox-Day";
  AnniversaryRule ordered;
  ordered.available = true;
  ordered.enactments = {untyped, vernal};
  // For 2024 the untyped enactment covers the year first. With no date fields and type "other", it
  // returns false without trying the vernal enactment.
  EXPECT_FALSE(IsHoliday(ordered, 2024, &month, &day));
  // 1999 is before the untyped enactment's start, so the open-ended vernal one covers it. Its
  // mixed-case type still matches, giving 20.8431 + 4.6017 - 4 = 21.44, so 21.
  ASSERT_TRUE(IsHoliday(ordered, 1999, &month, &day));
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 21);

  AnniversaryRule empty;
  empty.available = true;
  // With no enactments nothing covers the year, so the rule never falls.
  EXPECT_FALSE(IsHoliday(empty, 2024, &month, &day));

  // Month with nth but without week falls back to the type.
  AnniversaryEnactment partial = Weekday(5, 1, 0);
  partial.has_week = false;
  // Without has_week the weekday branch is skipped, and the type left at its default names neither
  // equinox.
  EXPECT_FALSE(IsHoliday(RuleWith(partial), 2024, &month, &day));
  partial.type = u"autumnal-equinox-day";
  ASSERT_TRUE(IsHoliday(RuleWith(partial), 2024, &month, &day));
  EXPECT_EQ(month, 9);
  // For the 2024 autumnal equinox: 23.2488 + 10.6565 - 11 = 22.91, which truncates to 22.
  EXPECT_EQ(day, 22);
}

}  // namespace
}  // namespace quorvane
