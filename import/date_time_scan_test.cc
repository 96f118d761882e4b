// The appearance expression list, the match context, the appearance search
// and the line-by-line date and time scan of an entry block.
#include "import/date_time_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/regex_matcher.h"
#include "import/appear_regexes.h"

namespace quorvane {
namespace {

// Builds an AppearPattern from four parts: an index into AppearRegexSet, the joined separators its
// match must capture, and the text required to its left and right.
AppearPattern Pattern(int index, std::string capture, std::string left = "",
                      std::string right = "") {
  AppearPattern p;
  p.regexIndex = index;
  p.regexCapture = std::move(capture);
  p.leftText = std::move(left);
  p.rightText = std::move(right);
  return p;
}

TEST(AppearRegexesTest, TheListCompilesWithItsRepeats) {
  const std::vector<std::string> list = BuildDateAppearanceRegexes();
  ASSERT_EQ(list.size(), kAppearRegexCount);
  // Some positions of the list repeat earlier expressions (7 equals 5, 8 equals 6, 23 equals 17).
  // Every position must still compile.
  EXPECT_EQ(list[7], list[5]);
  EXPECT_EQ(list[8], list[6]);
  EXPECT_EQ(list[23], list[17]);
  AppearRegexSet set;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) EXPECT_NE(set.Get(i), nullptr) << i;
  // Indexes outside the list give a null matcher rather than failing.
  for (int index : {-1, 29, 1000}) {
    EXPECT_FALSE(set.IsValidIndex(index));
    EXPECT_EQ(set.Get(index), nullptr);
  }
}

TEST(AppearRegexesTest, CapturedSeparators) {
  AppearRegexSet set;
  struct Case {
    int index;
    const char* text;
    const char* capture;
  } cases[] = {
      {0, "21:30", ":"},
      {0, "21:30:15", "::"},
      {0, "9:05 PM", ":"},
      {12, "2021年4月5日(月)", "年月日()"},
      {12, "2021年4月5日", "年月日"},
      {12, "2021年4月5日 ［月曜］", "年月日［］"},
      {9, "月曜日、2021年4月5日", "、"},
      {17, "2021/04/05", "//"},
      {1, "Monday, April 5, 2021", ",  , "},
      {27, "2021.04", "."},
  };
  for (const Case& c : cases) {
    RegexMatch match;
    ASSERT_TRUE(set.Get(c.index)->Search(c.text, 0, &match)) << c.text;
    EXPECT_EQ(match.text, c.text);
    // JoinGroups concatenates the captured groups and skips empty ones. So "21:30:15" yields "::"
    // and the kanji date with a bracketed weekday yields "年月日()".
    EXPECT_EQ(JoinGroups(match.groups), c.capture) << c.text;
  }
  EXPECT_EQ(JoinGroups({"a", "", "b"}), "ab");
}

TEST(AppearRegexesTest, MatchContextReachesToDigitsOrTheLineEdge) {
  struct Case {
    const char* text;
    std::size_t start, end;
    MatchContext context;
  } cases[] = {
      {"[2021/04/05]", 1, 11, {"\n[", "]\n"}},
      {"2021/04/05", 0, 10, {"\n", "\n"}},
      {"No.12 2021/04/05 at 9", 6, 16, {" ", " at "}},
      {"12:00 ■ 2021/04/05", 10, 20, {" ■ ", "\n"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetMatchContext(c.text, c.start, c.end), c.context) << c.text;
}

TEST(AppearRegexesTest, TimeMatchesOverlappingTheDateAreSkipped) {
  AppearRegexSet set;
  // "01:02" of the time pattern cannot come from inside the date span.
  const std::string line = "2021.01.02 x 10:30";
  TextSpan date_span;
  // The date match covers bytes 0 to 10. The time pattern's hit on "01:02" inside it is therefore
  // skipped, and the later "10:30" is returned.
  EXPECT_EQ(FindDateAppearance(line, Pattern(14, ".."), set, &date_span), "2021.01.02");
  EXPECT_EQ(date_span.start, 0);
  EXPECT_EQ(date_span.end, 10);
  EXPECT_EQ(FindTimeAppearance(line, Pattern(0, ":"), set, date_span), "10:30");
  // A span of 0 to 3 overlaps the only time match, so none is found.
  EXPECT_EQ(FindTimeAppearance("10:30", Pattern(0, ":"), set, TextSpan{0, 3}), std::nullopt);
  // A rejected date match still leaves its span.
  TextSpan rejected;
  // 1850 is below 1900, so the date is refused, yet the span still records where it matched.
  EXPECT_EQ(FindDateAppearance("1850/01/02", Pattern(17, "//"), set, &rejected), std::nullopt);
  EXPECT_EQ(rejected.end, 10);
  // Out of the list: no pattern.
  EXPECT_EQ(FindDateAppearance("2021/04/05", Pattern(99, "//"), set, nullptr), std::nullopt);
}

// Feeds the lines one by one through ExtractDateTimeFromBlock, starting from the base date
// base_year/1/1.
DateTimeScanState Scan(const std::vector<std::string>& lines, const AppearPattern& date,
                       const AppearPattern& time, int base_year = 1970) {
  AppearRegexSet set;
  DateTimeScanState state;
  state.year = base_year;
  state.date = date;
  state.time = time;
  for (const std::string& line : lines) state = ExtractDateTimeFromBlock(line, state, set);
  return state;
}

TEST(DateTimeScanTest, HeadingsAndTheBaseDate) {
  const AppearPattern date = Pattern(17, "//", "\n", "\n");
  const AppearPattern time = Pattern(0, ":");
  const DateTimeScanState state = Scan({"before", "2021/04/05", "text", "21:30"}, date, time);
  ASSERT_EQ(state.headings.size(), 2u);
  EXPECT_EQ(state.headings[0].date, "2021/04/05");
  EXPECT_EQ(state.headings[0].time, "00:00:00");
  EXPECT_TRUE(state.headings[0].noTime);
  EXPECT_EQ(state.headings[0].lines, std::vector<std::string>{"before"});
  EXPECT_EQ(state.headings[1].date, "2021/4/5 ");  // the base date, a blank appended
  EXPECT_EQ(state.headings[1].time, "21:30");
  EXPECT_FALSE(state.headings[1].noTime);
  EXPECT_EQ(state.headings[1].lines, std::vector<std::string>{"text"});
  EXPECT_TRUE(state.usedBaseDate);
  // The slash-dated heading without a time moved the base date to 2021/4/5.
  EXPECT_EQ(state.year * 10000 + state.month * 100 + state.day, 20210405);
  EXPECT_TRUE(state.lines.empty());

  // Line edges demanded by the markers.
  EXPECT_TRUE(Scan({"Diary 2021/04/05"}, date, time).headings.empty());
  // Only the slash form moves the base date.
  const DateTimeScanState dashed = Scan({"2021-04-05", "1:00"}, Pattern(16, "--"), time);
  ASSERT_EQ(dashed.headings.size(), 2u);
  // The dashed date was a heading but did not move the base date from 1970/1/1.
  EXPECT_EQ(dashed.headings[1].date, "1970/1/1 ");
}

TEST(DateTimeScanTest, OldYearsAndTheKeptLines) {
  const AppearPattern date = Pattern(17, "//");
  // A heading dated before 1900 (here by the base date) adds nothing but
  // still clears the lines; an old date in the line is no heading at all.
  const DateTimeScanState old =
      Scan({"a", "10:00", "b", "1850/1/1"}, date, Pattern(0, ":"), /*base_year=*/1899);
  // "10:00" takes the base year 1899, which is below 1900, so no heading is kept. "1850/1/1" is
  // refused by the date test and joins the window as an ordinary line.
  EXPECT_TRUE(old.headings.empty());
  EXPECT_TRUE(old.usedBaseDate);
  EXPECT_EQ(old.lines, (std::vector<std::string>{"b", "1850/1/1"}));

  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back("2021/04/05");
  // Eleven ordinary lines come before one heading, so the heading keeps only the last ten.
  const DateTimeScanState kept = Scan(lines, date, AppearPattern{});
  ASSERT_EQ(kept.headings.size(), 1u);
  ASSERT_EQ(kept.headings[0].lines.size(), 10u);
  EXPECT_EQ(kept.headings[0].lines.front(), "line 2");
  EXPECT_EQ(kept.headings[0].lines.back(), "line 11");
}

}  // namespace
}  // namespace quorvane
