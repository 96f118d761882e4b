// Heading candidates: the collection over all expressions, overlap removal,
// the plausibility tests, the line score and the pattern weights.
#include "import/heading_candidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/date_text_tests.h"

namespace quorvane {
namespace {

// A fresh expression set on each call, with a cancel callback that never stops the collection.
std::vector<HeadingMatch> Collect(const std::string& text) {
  AppearRegexSet regexes;
  return CollectHeadingCandidates(text, regexes, [] { return false; });
}

std::vector<std::string> MatchTexts(const std::string& text) {
  std::vector<std::string> texts;
  for (const HeadingMatch& h : Collect(text)) texts.push_back(h.matchText);
  return texts;
}

TEST(HeadingCandidatesTest, LinesAreCutAtEveryKindOfBreak) {
  // The CR LF after "c\n" collapses to one LF, while the lone CR after "b" becomes its own LF.
  EXPECT_EQ(NormalizeLineBreaks("a\r\nb\rc\n\r\n"), "a\nb\nc\n\n");
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{""});
  EXPECT_EQ(SplitLines("\n"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  // The final lone CR becomes LF, which leaves an empty last line.
  EXPECT_EQ(SplitNormalizedLines("a\r\nb\r").lines, (std::vector<std::string>{"a", "b", ""}));
}

TEST(HeadingCandidatesTest, CollectionKeepsTheFirstLongestPlausibleMatch) {
  struct Case {
    std::string text;
    std::vector<std::string> found;
  } cases[] = {
      {"", {}},
      {"\n", {}},
      // The shorter 2024/01 and 01/02 overlap the full date.
      {"2024/01/02", {"2024/01/02"}},
      // Implausible, and the shorter 12/31 inside is gone with it.
      {"1850/12/31", {}},
      {"12:30", {"12:30"}},
      {"3/4", {}},
      {"2024/3", {"2024/3"}},
      {"2024/02/30", {}},
      {"13:05 PM", {"13:05"}},  // the 24-hour branch
      {"7:05 PM", {"7:05 PM"}},
      {"x 2024-01-02 y 10:15", {"2024-01-02", "10:15"}},
      {"2024年1月2日（火）", {"2024年1月2日（火）"}},
      {"2024年1月2日(月)", {"2024年1月2日(月)"}},
      {"月、2024年1月2日", {"月、2024年1月2日"}},
      // No four-digit year: an era date is no heading candidate.
      {"令和6年1月2日", {}},
  };
  // Each case text is collected on its own.
  for (const Case& c : cases) EXPECT_EQ(MatchTexts(c.text), c.found) << c.text;
}

TEST(HeadingCandidatesTest, CandidatesCarryTheirPlaceAndSeparators) {
  // The second line is 20 bytes long, and the trailing LF adds an empty third line.
  const std::vector<HeadingMatch> found = Collect("top\n  2024/01/02 (Tue) x\n");
  ASSERT_EQ(found.size(), 1u);
  const HeadingMatch& h = found[0];
  EXPECT_EQ(h.lineIndex, 1);
  EXPECT_EQ(h.lineNumber, 2);
  EXPECT_EQ(h.matchText, "2024/01/02");
  EXPECT_EQ(h.start, 2);
  EXPECT_EQ(h.end, 12);
  EXPECT_EQ(h.startToLineEnd, 18);
  EXPECT_EQ(h.endToLineEnd, 8);
  // Patterns 13 and 17 match the same span; the lower index keeps it.
  EXPECT_EQ(h.regexIndex, 13);
  EXPECT_EQ(h.regexCapture, "//");
  // Pattern 13 has weight 4 in the expected weight list below.
  EXPECT_EQ(h.patternWeight, 4);
  EXPECT_EQ(h.leftCount, 0);
  EXPECT_EQ(h.landmarkLines, 0);
}

TEST(HeadingCandidatesTest, LineScoreExamples) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int line;
    int weight;
    int score;
  } cases[] = {
      // 20 + 12 + 8 + 5 + 10 + 12 + 4
      {"alone after a blank line", {"", "2024/01/02", "text"}, 1, 4, 71},
      // 5 + 4
      {"inside a sentence",
       {"text above", "we met on 2024/01/02 at the old station", "text below"},
       1,
       4,
       9},
      {"markdown heading", {"text", "## 2024-01-02", "text"}, 1, 4, 20 + 8 + 18 + 10 + 4},
      {"under a title", {"Title:", "2024/01/02", "text"}, 1, 4, 20 + 12 + 8 + 5 + 8 + 12 + 4},
      {"under a rule after a blank",
       {"-----", "", "2024/01/02"},
       2,
       4,
       20 + 12 + 8 + 5 + 10 + 14 + 8 + 12 + 4},
      {"letters after the date", {"x", "2024/01/02 (Tue)", "x"}, 1, 4, 20 + 12 + 4},
      {"punctuation after the date", {"x", "2024/01/02 -", "x"}, 1, 4, 20 + 12 + 8 + 5 + 10 + 4},
      {"an old year", {"1850/12/31"}, 0, 4, 20 + 12 + 8 + 5 + 10 + 8 + 12 + 4 - 50},
      {"clamped", {"-----", "", "# 2024/01/02", ""}, 2, 10, 100},
  };
  for (const Case& c : cases) {
    HeadingMatch h;
    h.lineIndex = c.line;
    const std::string& line = c.lines[static_cast<std::size_t>(c.line)];
    // The match is taken as the span from the first to the last digit of the line, with the weight
    // given by the case rather than by an expression.
    const std::size_t start = line.find_first_of("0123456789");
    const std::size_t end = line.find_last_of("0123456789") + 1;
    h.start = static_cast<std::int32_t>(start);
    h.end = static_cast<std::int32_t>(end);
    h.matchText = line.substr(start, end - start);
    // In the sentence case the line is 39 bytes long, which earns 5, and with weight 4 the sum is
    // 9.
    EXPECT_EQ(ScoreHeadingLine(c.lines, h, c.weight), c.score) << c.name;
  }
}

// The collection scores with per-line counts made once; the score must be
// the one the lines give directly.
TEST(HeadingCandidatesTest, CollectedScoresEqualTheDirectScore) {
  // The lines mix titles, blanks, rules, a Markdown heading, times inside text and dates wrapped
  // in punctuation, so many score branches are exercised.
  const std::string text =
      "Title:\n\n2024/01/02\n-----\n\n## 2024-01-03 notes\nmet at 10:30, left 2024/1/4 - ok\n"
      "  [2024.01.05]  \n*** 12:00 ***\n\tMonday, January 8, 2024\n";
  const std::vector<std::string> lines = SplitLines(text);
  const std::vector<HeadingMatch> found = Collect(text);
  ASSERT_GE(found.size(), 7u);
  for (const HeadingMatch& h : found)
    EXPECT_EQ(h.score, ScoreHeadingLine(lines, h, h.patternWeight)) << h.matchText;
}

TEST(HeadingCandidatesTest, PatternWeightsOfTheList) {
  const std::vector<std::string> list = BuildDateAppearanceRegexes();
  // The expected weights follow the list order, so a changed list must update both the size and
  // this vector.
  ASSERT_EQ(list.size(), 29u);
  std::vector<int> weights;
  for (const std::string& pattern : list) weights.push_back(PatternKindWeight(pattern));
  const std::vector<int> expected = {4, 10, 10, 7, 7, 7, 7, 7, 7, 4, 4, 4, 4, 4, 4,
                                     8, 4,  4,  4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  EXPECT_EQ(weights, expected);
  // The rules themselves, on texts of their own.
  struct Case {
    const char* pattern;
    int weight;
  } cases[] = {{"a:\\d{2}", 0},
               {"monday", 10},
               {"[月火水木金土日][,、]\\d{4}", 9},
               {"MAY", 7},
               {"(Sept)", 6},
               {"Mayor", 7},
               {"年\\d{1,2}月\\d{1,2}日", 8},
               {"平成", 8},
               {"\\d{4}[-/\\.]\\d{1,2}\\b", 3},
               {"\\d{1,2}[-/\\.]\\d{1,2}\\b", 1},
               {"Septet", 4},
               {"", 4}};
  // "Mayor" gets 7 because the full month list has no word boundaries, while "Septet" falls
  // through to the default.
  for (const Case& c : cases) EXPECT_EQ(PatternKindWeight(c.pattern), c.weight) << c.pattern;
}

TEST(HeadingCandidatesTest, LineTests) {
  struct Case {
    const char* line;
    bool blank, rule, markdown, title;
  } cases[] = {
      {"", true, false, false, false},
      {" \t\r", true, false, false, false},
      {"---", false, true, false, false},
      {" - - ", false, true, false, false},
      {"--", false, false, false, false},
      {"=*_", false, true, false, false},
      {"# a", false, false, true, false},
      {"   ###### heading", false, false, true, false},
      {"    # four spaces", false, false, false, false},
      {"####### seven", false, false, false, false},
      {"#heading", false, false, false, false},
      {"## ", false, false, false, false},
      {"Notes:", false, false, false, true},
      {"メモ：", false, false, false, true},
      {"  TITLE of the day", false, false, false, true},
      {"Subject x", false, false, false, true},
      {"件名 旅行", false, false, false, true},
      {"タイトル", false, false, false, true},
      {"entitled", false, false, false, false},
  };
  // Every line is put through all four tests, so each row also states which tests must fail.
  for (const Case& c : cases) {
    EXPECT_EQ(IsBlankLine(c.line), c.blank) << c.line;
    EXPECT_EQ(IsRuleLine(c.line), c.rule) << c.line;
    EXPECT_EQ(IsMarkdownHeading(c.line), c.markdown) << c.line;
    EXPECT_EQ(IsTitleLine(c.line), c.title) << c.line;
  }
}

TEST(HeadingCandidatesTest, MatchTextTests) {
  // The first run of four or more digits gives its first four digits as a number: "45678" gives
  // 4567, "0099" gives 99, and no such run gives -1.
  EXPECT_EQ(FirstFourDigitNumber("ab 123 45678"), 4567);
  EXPECT_EQ(FirstFourDigitNumber("123"), -1);
  EXPECT_EQ(FirstFourDigitNumber("0099"), 99);
  struct Case {
    const char* text;
    bool date, time;
  } cases[] = {
      {"2024/01/02", true, false},     {"2024-2-29", true, false},      {"2023-2-29", false, false},
      {"2024年2月30日", false, false}, {"2024年 2月 3日", true, false}, {"1899/1/1", false, false},
      {"2024/3", true, false},         {"3/4", false, false},           {"7:05 PM", false, true},
      {"23:59", false, true},          {"13:05 PM", false, false},      {"24:00", false, false},
      {"12:60", false, false},         {"0:00 am", false, false},       {"12:30:59", false, true},
      {"12:30:60", false, false},
  };
  // Dates need a year of at least 1900 and a real day; times reject hour 24, minute or second 60,
  // and "13:05 PM" or "0:00 am".
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlausibleDateText(c.text), c.date) << c.text;
    EXPECT_EQ(IsPlausibleTimeText(c.text), c.time) << c.text;
  }
}

TEST(HeadingCandidatesTest, StopEndsTheCollection) {
  AppearRegexSet regexes;
  int asked = 0;
  const std::vector<HeadingMatch> found =
      CollectHeadingCandidates("2024/01/02\n2024/01/03\n", regexes, [&] { return ++asked > 29; });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].lineIndex, 0);
}

}  // namespace
}  // namespace quorvane
