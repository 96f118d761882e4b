/*
 * Runs the date and time readers over tables of input text and expected results, printed through
 * Show so a miss reports both sides. The stamp reader is also compared with GNU date, run through
 * the shell on stamps built from a fixed seed. The helper functions are checked directly,
 * including their rejection cases.
 */
#include "content/text_date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

std::string Show(const TextDate& d) {
  // The year is printed unpadded, so a year of 10 shows as "10-12-20".
  if (!d.found) return "none";
  char text[48];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string Show(const TextTime& t) {
  if (!t.found) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(TextDateTest, DatesInFreeText) {
  // Some expectations follow the order of the forms. "10/12/20" fits the strict "%Y/%m/%d" as year
  // 10. "2023-02-29" fails as a date, and the day-or-month form then finds "23-02-29" inside it.
  const Case cases[] = {
      // Strict formats, then the patterns.
      {"2024年3月5日", "2024-03-05"},
      {"2024年3月5日 晴れ", "2024-03-05"},
      {"2024-03-05  \t", "2024-03-05"},
      {"2024.3.5", "2024-03-05"},
      {"10/12/20", "10-12-20"},
      {"10/12/2020", "2020-10-12"},
      {"0/1/1", "0-01-01"},
      // Eras.
      {"令和元年5月1日", "2019-05-01"},
      {"昭和64年1月7日", "1989-01-07"},
      {"令和0年5月1日", "none"},
      {"平成31年5月1日", "2019-05-01"},
      {"明治 5 年 12 月 3 日", "1872-12-03"},
      {"大正2年2月30日", "none"},
      // English month names.
      {"Tuesday, March 5, 2024", "2024-03-05"},
      {"Mar. 5 2024", "2024-03-05"},
      {"5 March 2024", "2024-03-05"},
      {"Sept 9, 2024", "2024-09-09"},
      {"on FEBRUARY 29, 2023 or", "none"},
      {"february 29, 2024", "2024-02-29"},
      {"Friday 5 Mar, 2024", "2024-03-05"},
      // Numbers, year first and month or day first.
      {"12/31/24", "2024-12-31"},
      {"31/12/1999", "1999-12-31"},
      {"01/02/70", "1970-01-02"},
      {"01/02/69", "2069-01-02"},
      {"２０２４／０３／０５", "2024-03-05"},
      {"2023-02-29", "2029-02-23"},
      {"日記 2024 年 3 月 5", "2024-03-05"},
      {"2024/3-5 and more", "2024-03-05"},
      {"2024－03—05", "2024-03-05"},
      {"13/13/2020", "none"},
      {"no date here", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ParseDateFromText(Utf8ToWide(c.text))), c.expected) << c.text;
  }
}

TEST(TextDateTest, StampsGiveTheUtcDay) {
  // These cases cover the offset shift to the UTC day and a blank matching no space. They also
  // cover an hours-only offset "-01", the rejected "+9", and a weekday that does not match the
  // date.
  const Case cases[] = {
      {"Wed Oct 10 20:19:24 +0000 2018", "2018-10-10"},
      {"Wed Oct 10 05:00:00 +0900 2018", "2018-10-09"},
      {"wednesday OCTOBER 10 23:30:00 -0100 2018 and more", "2018-10-11"},
      {"Wed Oct 10 23:30:00 -01 2018", "2018-10-11"},
      {"Wed Oct 10 05:00:00 0900 2018", "2018-10-09"},
      {"Wed   Oct 10 05:00:00 +0900   2018", "2018-10-09"},
      {"WedOct 10 05:00:00 +0900 2018", "2018-10-09"},
      {"Sat Jan  1 00:30:00 +0100 2000", "1999-12-31"},
      // A weekday that disagrees with the date makes the stamp unreadable.
      {"Thu Oct 10 20:19:24 +0000 2018", "none"},
      {"Wed Oct 10 24:00:00 +0000 2018", "none"},
      {"Wed Oct 10 20:19:24 +9 2018", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ParseDateString(Utf8ToWide(c.text))), c.expected) << c.text;
  }
}

// Random stamps with consistent weekdays and offsets, against GNU date.
TEST(TextDateTest, StampsAgreeWithGnuDate) {
  static const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The seed is fixed, so every run checks the same stamps.
  std::mt19937 random(20240515);
  struct Stamp {
    int year, month, day, hour, minute, second, offset;
  };
  std::vector<Stamp> stamps;
  std::ostringstream iso;
  for (int i = 0; i < 300; ++i) {
    // Years stay four digits wide, and days stop at 28 so every month has them. Offsets span ±14
    // hours, counted in minutes.
    Stamp s{std::uniform_int_distribution(1000, 9998)(random),
            std::uniform_int_distribution(1, 12)(random),
            std::uniform_int_distribution(1, 28)(random),
            std::uniform_int_distribution(0, 23)(random),
            std::uniform_int_distribution(0, 59)(random),
            std::uniform_int_distribution(0, 59)(random),
            std::uniform_int_distribution(-14 * 60, 14 * 60)(random)};
    // When i is a multiple of 20 the stamp is set to day 1 at hour 0, and on the other multiples
    // of 10 to day 28 at hour 23. Offsets then push many of these stamps across a day boundary,
    // and on day 1 into the previous month or year.
    if (i % 10 == 0) {  // the edges of days, months and years
      s.day = i % 20 == 0 ? 1 : 28;
      s.hour = i % 20 == 0 ? 0 : 23;
    }
    stamps.push_back(s);
    char line[96];
    // Each stamp writes two input lines: the stamp with its offset, for its UTC day, and the bare
    // local date, whose weekday is written into the stamp.
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d\n%04d-%02d-%02d\n",
                  s.year, s.month, s.day, s.hour, s.minute, s.second, s.offset < 0 ? '-' : '+',
                  std::abs(s.offset) / 60, std::abs(s.offset) % 60, s.year, s.month, s.day);
    iso << line;
  }
  ScopedTempDir dir;
  const std::string input = dir.WriteFile("stamps", iso.str());
  const std::string output = dir / "dates";
  // "date -u -f" reads one date per line and prints its UTC day and weekday number, with 0 for
  // Sunday, so each stamp yields four words.
  ASSERT_EQ(RunShell("date -u -f " + ShellQuote(input) + " '+%Y-%m-%d %w' > " + ShellQuote(output)),
            0);
  std::istringstream answers(ScopedTempDir::ReadFile(output));
  for (const Stamp& s : stamps) {
    std::string utc_day, utc_weekday, local_day;
    int local_weekday = 0;
    // local_weekday indexes kWeekdays, so the written weekday agrees with the local date as
    // ParseStamp requires; utc_weekday is read only to keep the words aligned.
    answers >> utc_day >> utc_weekday >> local_day >> local_weekday;
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%s %s %d %02d:%02d:%02d %c%02d%02d %d",
                  kWeekdays[local_weekday], kMonths[s.month - 1], s.day, s.hour, s.minute, s.second,
                  s.offset < 0 ? '-' : '+', std::abs(s.offset) / 60, std::abs(s.offset) % 60,
                  s.year);
    // The stamp goes through ParseDateFromText, where the strict stamp format answers before any
    // pattern.
    EXPECT_EQ(Show(ParseDateFromText(Utf8ToWide(stamp))), utc_day) << stamp;
  }
}

TEST(TextDateTest, TimesInFreeText) {
  // "Pm" matches the case-insensitive patterns but not MarkerOf, so the hour is kept as written.
  // "午前0:10" and "13:00 Pm" fail the 1..12 check, which ends the search.
  const Case cases[] = {
      {"午後3:05", "15:05:00"},
      {"午前12:30", "00:30:00"},
      {"PM 12:00", "12:00:00"},
      {"3:05 pm", "15:05:00"},
      {"12:00 AM", "00:00:00"},
      {"午後 11:59:30", "23:59:30"},
      {"午後13:00 then 13:00", "none"},
      {"13:00 PM", "none"},
      {"Pm 3:00", "03:00:00"},
      {"3:00 Pm", "03:00:00"},
      {"13:00 Pm", "none"},
      {"24:00", "none"},
      {"7:60", "none"},
      {"23:59:59", "23:59:59"},
      {"23:59:60", "none"},
      {"１５：３０", "none"},
      {"１５:３０", "15:30:00"},
      {"at 9:05 sharp", "09:05:00"},
      {"午前0:10", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ParseTimeFromText(Utf8ToWide(c.text))), c.expected) << c.text;
  }
}

TEST(TextDateTest, Helpers) {
  // The mapped units become ASCII, while U+2011, U+2015 and the full-width colon pass through
  // unchanged.
  EXPECT_EQ(NormalizeWideText(u"\uFF10\uFF19\uFF0F\uFF0E\uFF0D\u2010\u2012\u2013\u2014\u3000"),
            u"09/.----- ");
  EXPECT_EQ(NormalizeWideText(u"\u2011\u2015\uFF1Aa"), u"\u2011\u2015\uFF1Aa");
  const std::pair<const char16_t*, int> months[] = {
      {u"January", 1}, {u"jan.", 1}, {u"SEPT", 9}, {u"sep", 9},    {u"september.", 9},
      {u"May", 5},     {u"dec", 12}, {u"ja", -1},  {u"jan..", -1}, {u"", -1}};
  for (const auto& [name, number] : months) EXPECT_EQ(MonthNameToNumber(name), number);
  RegexMatch match;
  match.groups = {"12", "", "0042"};
  EXPECT_EQ(MatchGroupToInt(match, 1), 12);
  EXPECT_EQ(MatchGroupToInt(match, 2), -1);
  EXPECT_EQ(MatchGroupToInt(match, 3), 42);
  // Group 4 lies beyond the three groups and reads as empty, so the result is -1.
  EXPECT_EQ(MatchGroupToInt(match, 4), -1);
}

}  // namespace
}  // namespace quorvane
