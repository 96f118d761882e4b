/*
 * Tests the calendar checks and the date-text order declared in entry_date.h: leap years, valid
 * days in each month, ordering across day, month, year and leap-day boundaries, the rule that
 * unreadable or invalid texts sort as the epoch, and that the order is a strict weak ordering
 * usable by std::sort and std::stable_sort. Each test calls the functions directly and shares no
 * state with the others.
 */
#include "common/entry_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace quorvane {
namespace {

TEST(EntryDateTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  // Year 0 and negative years follow the divisible-by-4 rule too, even though IsValidDate rejects
  // them as dates.
  EXPECT_TRUE(IsLeapYear(0));
  EXPECT_TRUE(IsLeapYear(-4));
}

TEST(EntryDateTest, ValidDates) {
  struct Case {
    int year, month, day;
    bool valid;
  };
  // Covers every month's 31st, so a wrong days-in-month table shows up. It also covers 29 February
  // under the 4, 100 and 400 rules, and each field one step outside its range.
  const Case cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {2023, 2, 28, true},  {2024, 2, 30, false}, {2024, 4, 31, false}, {2024, 4, 30, true},
      {2024, 1, 31, true},  {2024, 3, 31, true},  {2024, 5, 31, true},  {2024, 6, 31, false},
      {2024, 7, 31, true},  {2024, 8, 31, true},  {2024, 9, 31, false}, {2024, 10, 31, true},
      {2024, 11, 31, false}, {2024, 12, 31, true}, {2024, 12, 32, false}, {2024, 13, 1, false},
      {2024, 0, 1, false},  {2024, 1, 0, false},  {2024, 1, -1, false}, {0, 1, 1, false},
      {-1, 1, 1, false},    {1, 1, 1, true},      {9999, 12, 31, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(EntryDateTest, DateTimeOrderAcrossLimits) {
  struct Case {
    const char* earlier;
    const char* later;
  };
  // Each pair straddles a limit where a carry must reach the next field, e.g. 2024-01-31 23:59:59
  // before 2024-02-01 00:00:00. The last three pairs check the accepted loose spellings: one-digit
  // fields, a double space and trailing text.
  const Case cases[] = {
      {"2024-01-31 23:59:59", "2024-02-01 00:00:00"},
      {"2024-02-28 12:00:00", "2024-02-29 00:00:00"},
      {"2024-02-29 23:59:59", "2024-03-01 00:00:00"},
      {"2023-12-31 23:59:59", "2024-01-01 00:00:00"},
      {"2024-05-06 07:08:09", "2024-05-06 07:08:10"},
      {"1969-12-31 23:59:59", "1970-01-01 00:00:01"},
      {"2024-1-5 3:04:05", "2024-01-05 03:04:06"},      // one-digit fields
      {"2024-01-05 03:04:05", "2024-01-05  03:04:06"},  // extra space
      {"2024-01-05 03:04:05 later text", "2024-01-05 03:04:06"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsDateTimeLess(c.earlier, c.later)) << c.earlier << " < " << c.later;
    EXPECT_FALSE(IsDateTimeLess(c.later, c.earlier)) << c.later << " < " << c.earlier;
  }
  EXPECT_FALSE(IsDateTimeLess("2024-01-05 03:04:05", "2024-01-05 03:04:05"));
  // One-digit fields read as the same moment as their two-digit spelling, so neither text is less
  // than the other.
  EXPECT_FALSE(IsDateTimeLess("2024-1-5 3:4:5", "2024-01-05 03:04:05"));
}

TEST(EntryDateTest, UnparsableTextsReadAsTheEpoch) {
  // Each entry must compare equal to the empty text, including the epoch itself. An impossible day
  // or hour such as 30 February or 24:00 is rejected rather than rolled over, and a leading space
  // is not accepted.
  const char* unparsable[] = {
      "",
      "yesterday",
      "2024-02-30 00:00:00",  // no such day
      "2023-02-29 00:00:00",
      "2024-13-01 00:00:00",
      "2024-01-01 24:00:00",
      "2024-01-01 00:60:00",
      "2024-01-01 00:00:60",
      "2024-01-01",
      "2024/01/01 00:00:00",
      " 2024-01-01 00:00:00",
      "1970-01-01 00:00:00",  // parses, and is the epoch itself
  };
  for (const char* text : unparsable) {
    EXPECT_FALSE(IsDateTimeLess(text, "")) << text;
    EXPECT_FALSE(IsDateTimeLess("", text)) << text;
    EXPECT_TRUE(IsDateTimeLess(text, "2024-01-01 00:00:00")) << text;
    EXPECT_FALSE(IsDateTimeLess("2024-01-01 00:00:00", text)) << text;
    // A pre-1970 time still reads normally and gets a key below 0, so it sorts before every
    // unreadable text.
    EXPECT_TRUE(IsDateTimeLess("1969-12-31 23:59:59", text)) << text;
  }
  EXPECT_TRUE(IsDateTimeLess("2024-02-29 00:00:00", "2024-03-01 00:00:00"));
}

TEST(EntryDateTest, SortsWithUnparsableKeys) {
  std::vector<std::string> dates = {
      "2024-03-01 00:00:00", "garbage",  "2024-02-29 10:00:00", "",
      "1969-07-20 20:17:40", "2024-02-30 00:00:00", "2023-12-31 23:59:59",
      "1970-01-01 00:00:00", "2024-02-29 09:59:59",
  };
  // Enough copies that std::sort leaves insertion sort and a comparator that
  // is not a strict weak ordering would run off the ends.
  std::vector<std::string> many;
  // 50 copies of the 9 texts give 450 elements, each compared many times by the sort.
  for (int i = 0; i < 50; ++i) many.insert(many.end(), dates.begin(), dates.end());
  std::sort(many.begin(), many.end(), [](const std::string& a, const std::string& b) {
    return IsDateTimeLess(a, b);
  });
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](const std::string& a, const std::string& b) {
    return IsDateTimeLess(a, b);
  }));
  // 1969-07-20 is the only text with a key below the epoch, so it must come first; the epoch-equal
  // group follows it.
  EXPECT_EQ(many.front(), "1969-07-20 20:17:40");
  EXPECT_EQ(many.back(), "2024-03-01 00:00:00");

  std::stable_sort(dates.begin(), dates.end(), [](const std::string& a, const std::string& b) {
    return IsDateTimeLess(a, b);
  });
  // stable_sort keeps the four epoch-equal texts in their input order: "garbage", "", the 30
  // February text and the epoch itself. They sit between the 1969 text and the 2023 text.
  const std::vector<std::string> expected = {
      "1969-07-20 20:17:40", "garbage", "", "2024-02-30 00:00:00", "1970-01-01 00:00:00",
      "2023-12-31 23:59:59", "2024-02-29 09:59:59", "2024-02-29 10:00:00",
      "2024-03-01 00:00:00",
  };
  EXPECT_EQ(dates, expected);
}

// Checks irreflexivity, asymmetry, transitivity and transitivity of equivalence over every triple
// of seven keys. The keys mix unreadable, epoch, pre-epoch and one-digit spellings.
TEST(EntryDateTest, OrderIsAStrictWeakOrdering) {
  const std::string keys[] = {"", "x", "2024-02-30 00:00:00", "1970-01-01 00:00:00",
                              "2024-01-01 00:00:00", "2024-1-1 0:0:0", "1960-01-01 00:00:00"};
  for (const std::string& a : keys) {
    EXPECT_FALSE(IsDateTimeLess(a, a)) << a;
    for (const std::string& b : keys) {
      EXPECT_FALSE(IsDateTimeLess(a, b) && IsDateTimeLess(b, a)) << a << " / " << b;
      for (const std::string& c : keys) {
        if (IsDateTimeLess(a, b) && IsDateTimeLess(b, c)) {
          EXPECT_TRUE(IsDateTimeLess(a, c));
        }
        // Two texts are equivalent when neither is less; e.g. "" and "x" both read as key 0.
        const bool ab_equal = !IsDateTimeLess(a, b) && !IsDateTimeLess(b, a);
        const bool bc_equal = !IsDateTimeLess(b, c) && !IsDateTimeLess(c, b);
        const bool ac_equal = !IsDateTimeLess(a, c) && !IsDateTimeLess(c, a);
        if (ab_equal && bc_equal) {
          EXPECT_TRUE(ac_equal) << a << " / " << b << " / " << c;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
