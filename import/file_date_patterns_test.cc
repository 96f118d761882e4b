// The date-pattern table, the per-path vote, the ranking and the reading of a
// date from one path.
#include "import/file_date_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// A detected result for the table's pattern `id`, as the analysis builds it.
DominantResult ResultFor(const std::string& id) {
  // The table is rebuilt on each call, and the first entry with this id is returned as an ok
  // result with an empty reason; count, coverage and examples stay unset, since reading a date
  // only needs the id, expression and groups.
  for (const Candidate& candidate : BuildFileDatePatterns()) {
    if (candidate.id != id) continue;
    DominantPattern best;
    best.id = id;
    // The folder entry has no expression, so the placeholder is used, the same text the detection
    // reports for a folder winner.
    best.regexSource = candidate.regexSource.empty() ? std::string(kFolderYearMonthPlaceholder)
                                                     : candidate.regexSource;
    best.groups = candidate.groups;
    return {true, "", best};
  }
  // An unknown id fails the test but still returns an empty result, which the reading functions
  // treat as not ok.
  ADD_FAILURE() << "no pattern " << id;
  return {};
}

TEST(FileDatePatternsTest, TableHoldsTheEightPatternsInOrder) {
  // Entries 5, 6 and 7 are read below by position, so reordering the table breaks these checks.
  const std::vector<Candidate> table = BuildFileDatePatterns();
  std::vector<std::string> ids;
  for (const Candidate& candidate : table) ids.push_back(candidate.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"YMD8", "Y-M-D", "Y年M月D日", "M-D-Y", "D-M-Y",
                                           "ISO_DATETIME", "YMD6_MONTH", "FOLDER_Y_M"}));
  // The escaped literal stores two backslash characters between YYYY and MM.
  EXPECT_EQ(table[7].label, "folder-like YYYY/MM (or YYYY\\\\MM)");
  EXPECT_TRUE(table[7].regexSource.empty());
  EXPECT_TRUE(table[5].icase);
  // Six groups, the six fields an ISO_DATETIME read can fill.
  EXPECT_EQ(table[5].groups.size(), 6u);
  // Month-only reads leave the day at 0, as in the YMD6_MONTH read case.
  EXPECT_TRUE(table[6].monthOnly);
}

TEST(FileDatePatternsTest, CalendarDatesAndSegments) {
  EXPECT_TRUE(IsValidCalendarDate(2020, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
  // and does.
  EXPECT_FALSE(IsValidCalendarDate(1900, 2, 29));
  EXPECT_TRUE(IsValidCalendarDate(2000, 2, 29));
  EXPECT_FALSE(IsValidCalendarDate(2017, 4, 31));
  EXPECT_FALSE(IsValidCalendarDate(1899, 12, 31));
  EXPECT_FALSE(IsValidCalendarDate(2017, 13, 1));
  EXPECT_FALSE(IsValidCalendarDate(2017, 1, 0));
  // The stored path is \\?\C:\a\b.txt; the two leading separators give empty pieces that are
  // dropped, so "?" comes first.
  EXPECT_EQ(SplitPathSegments("\\\\?\\C:\\a\\b.txt"),
            (std::vector<std::string>{"?", "C:", "a", "b.txt"}));
  // Doubled and trailing separators produce no empty segments, and a path of separators only
  // produces none at all.
  EXPECT_EQ(SplitPathSegments("/home//x/"), (std::vector<std::string>{"home", "x"}));
  EXPECT_TRUE(SplitPathSegments("//").empty());
}

// One path alone: which pattern it votes for and with what examples.
TEST(FileDatePatternsTest, EachPathVotesForItsBestPattern) {
  struct Case {
    std::string path;
    std::string winner;  // empty: no vote
    int score;
    std::vector<std::string> examples;
  } cases[] = {
      {"20170401.txt", "YMD8", 100, {"20170401."}},
      {"201704.txt", "YMD6_MONTH", 100, {"201704."}},
      // Both read the name; the tie order prefers month first.
      {"01-02-2020.txt", "M-D-Y", 100, {"01-02-2020."}},
      {"13-02-2020.txt", "D-M-Y", 100, {"13-02-2020."}},
      {"2020-01-02_10-20-30.txt", "Y-M-D", 100, {"2020-01-02_"}},
      {"2017年4月1日 日記.txt", "Y年M月D日", 100, {"2017年4月1日"}},
      {"C:\\d\\2017\\04\\01.txt", "FOLDER_Y_M", 40, {"2017/04"}},
      {"/home/me/2017/4/notes.md", "FOLDER_Y_M", 40, {"2017/4"}},
      // Folders give no examples; "d" and "C:" are tried too, with 15 and 5.
      {"C:\\d\\2017-04-01\\memo.txt", "Y-M-D", 40, {}},
      // The first date is 30 February: the search goes on to the second.
      {"diary_2017-02-30_2017-04-05.txt", "Y-M-D", 100, {"_2017-04-05."}},
      {"20170230.txt", "", 0, {}},
      {"notes.txt", "", 0, {}},
      {"/2017/13/x.txt", "", 0, {}},
  };
  // Each path is detected alone with minCount 1, so its single vote wins; a path without a vote
  // fails with "no dominant pattern".
  const std::vector<Candidate> table = BuildFileDatePatterns();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DominantResult result = DetectDominantPatternCore({c.path}, table, 1);
    if (c.winner.empty()) {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.reason, "no dominant pattern");
      continue;
    }
    // An ASSERT failure returns from the whole test body, so the remaining cases are skipped.
    ASSERT_TRUE(result.ok && result.best);
    EXPECT_EQ(result.best->id, c.winner);
    EXPECT_EQ(result.best->count, 1);
    // Examples are the matched bytes, so they may include separators around the date, such as the
    // trailing "."; folder votes give the "YYYY/MM" pair.
    EXPECT_EQ(result.best->examples, c.examples);
  }
}

TEST(FileDatePatternsTest, RankingCoverageConfidenceAndReasons) {
  const std::vector<Candidate> table = BuildFileDatePatterns();
  // One dated file still wins through the doubled pass.
  DominantResult one = DetectDominantPattern({"20170401.txt"}, table, 2);
  ASSERT_TRUE(one.ok && one.best);
  EXPECT_EQ(one.best->id, "YMD8");
  // The count 2 comes from the doubled listing, and coverage is 2 votes over 2 listed paths, or
  // 1.0.
  EXPECT_EQ(one.best->count, 2);
  EXPECT_DOUBLE_EQ(one.best->coverage, 1.0);
  EXPECT_DOUBLE_EQ(one.best->confidence, 1.0);
  EXPECT_EQ(one.best->groups, (std::vector<std::string>{"Y", "M", "D"}));
  EXPECT_EQ(one.best->regexSource, table[0].regexSource);
  EXPECT_EQ(one.best->label, "YYYYMMDD (8 digits)");

  // Three paths listed twice make six, with two votes: coverage 2/6, and confidence is coverage
  // times 0.8 plus 0.2 for the lead, about 0.467.
  DominantResult third = DetectDominantPattern({"a.txt", "20170401.txt", "b.txt"}, table, 2);
  ASSERT_TRUE(third.ok && third.best);
  EXPECT_EQ(third.best->count, 2);
  EXPECT_DOUBLE_EQ(third.best->coverage, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(third.best->confidence, 1.0 / 3.0 * 0.8 + 0.2);

  // Equal counts: no lead, so no bonus; the higher score ranks first.
  DominantResult tied = DetectDominantPattern({"20170401.txt", "/x/2017/04/a.txt"}, table, 2);
  ASSERT_TRUE(tied.ok && tied.best);
  EXPECT_EQ(tied.best->id, "YMD8");
  EXPECT_DOUBLE_EQ(tied.best->confidence, 0.5 * 0.8);

  // The file names "01.txt" match no expression, so both paths vote through their folders.
  DominantResult folders =
      DetectDominantPattern({"/d/2017/04/01.txt", "/d/2017/05/01.txt"}, table, 2);
  ASSERT_TRUE(folders.ok && folders.best);
  EXPECT_EQ(folders.best->id, "FOLDER_Y_M");
  EXPECT_EQ(folders.best->regexSource, "(segment-pair: YYYY)/(segment-pair: MM)");
  // The doubled pass sees each folder pair twice, yet each example is listed once.
  EXPECT_EQ(folders.best->examples, (std::vector<std::string>{"2017/04", "2017/05"}));

  // An empty list fails before any vote; a list with no vote fails on the ranking.
  EXPECT_EQ(DetectDominantPattern({}, table, 2), (DominantResult{false, "no files", std::nullopt}));
  EXPECT_EQ(DetectDominantPattern({"a.txt", "b.txt"}, table, 2),
            (DominantResult{false, "no dominant pattern", std::nullopt}));
  // The core alone does no doubling, so one YMD8 vote cannot reach minCount 2 and the reason names
  // that.
  EXPECT_EQ(DetectDominantPatternCore({"20170401.txt", "b.txt"}, table, 2),
            (DominantResult{false, "max pattern appears only once", std::nullopt}));
}

TEST(FileDatePatternsTest, ExamplesAreDistinctAndAtMostSix) {
  std::vector<std::string> paths;
  // Nine distinct names plus a repeat of the first give twenty votes after doubling; examples keep
  // first-seen order, drop repeats and stop at six.
  for (int day = 1; day <= 9; ++day) paths.push_back("2017040" + std::to_string(day) + ".txt");
  paths.push_back("20170401.txt");
  const DominantResult result = DetectDominantPattern(paths, BuildFileDatePatterns(), 2);
  ASSERT_TRUE(result.best);
  EXPECT_EQ(result.best->examples,
            (std::vector<std::string>{"20170401.", "20170402.", "20170403.", "20170404.",
                                      "20170405.", "20170406."}));
}

TEST(FileDatePatternsTest, ReadsTheDateOfOnePath) {
  struct Case {
    std::string id;
    std::string path;
    PathDate expected;
  } cases[] = {
      // The file name has no date: the whole path is searched.
      {"Y-M-D", "C:\\d\\2017-04-01\\memo.txt", {2017, 4, 1, -1, -1, -1, true}},
      {"YMD6_MONTH", "201704.txt", {2017, 4, 0, -1, -1, -1, true}},
      {"YMD8", "/x/20240229.json", {2024, 2, 29, -1, -1, -1, true}},
      {"YMD8", "/x/20230229.json", {}},
      {"YMD8", "/x/notes.json", {}},
      {"M-D-Y", "12-31-2019.txt", {2019, 12, 31, -1, -1, -1, true}},
      {"D-M-Y", "31-12-2019.txt", {2019, 12, 31, -1, -1, -1, true}},
      {"ISO_DATETIME", "2020-01-02t10_20_30z.txt", {2020, 1, 2, 10, 20, 30, true}},
      {"ISO_DATETIME", "2020-01-02T10-20.txt", {2020, 1, 2, 10, 20, -1, true}},
      // Year and month from the nearest folder pair; no day, no time.
      {"FOLDER_Y_M", "/home/me/diary/2017/04/01.txt", {2017, 4, 0, -1, -1, -1, true}},
      {"FOLDER_Y_M", "C:\\d\\2016\\12\\2017\\3\\x.txt", {2017, 3, 0, -1, -1, -1, true}},
      {"FOLDER_Y_M", "/home/me/diary/2017/x/01.txt", {}},
      {"FOLDER_Y_M", "2017/04", {}},
  };
  // Each case reads with a result built straight from the table, not with a detected one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + c.path);
    EXPECT_EQ(ApplyDominantPatternToPath(ResultFor(c.id), c.path), c.expected);
  }
  // Both a default result and an ok result without a best pattern read as invalid.
  EXPECT_FALSE(ApplyDominantPatternToPath({}, "20170401.txt").valid);
  DominantResult without_best{true, "", std::nullopt};
  EXPECT_FALSE(ApplyDominantPatternToPath(without_best, "20170401.txt").valid);
  // An expression that fails to compile yields an invalid date, not an error.
  DominantResult bad = ResultFor("YMD8");
  bad.best->regexSource = "(";
  EXPECT_FALSE(ApplyDominantPatternToPath(bad, "20170401.txt").valid);
  // A pattern handed back without roles yields a valid date with no parts.
  DominantResult no_roles = ResultFor("YMD8");
  no_roles.best->groups.clear();
  // With no roles a match fills no field: year, month and day stay 0 and the time fields -1, yet
  // the date is valid.
  EXPECT_EQ(ApplyPatternToText(no_roles, "20170401"), (PathDate{0, 0, 0, -1, -1, -1, true}));
}

// A diary kept as year folders holding month folders: the folders win and
// every file now gets its year and month.
TEST(FileDatePatternsTest, YearMonthFolderTreeDatesEveryFile) {
  std::vector<std::string> paths;
  for (int month = 1; month <= 12; ++month) {
    for (const char* name : {"/morning.txt", "/evening.txt"}) {
      // Months are zero-padded, giving 24 paths, two per month in month order.
      paths.push_back("/home/me/diary/2019/" + std::string(month < 10 ? "0" : "") +
                      std::to_string(month) + name);
    }
  }
  // "morning" and "evening" carry no date, so every path votes by its folder pair.
  const DominantResult result = DetectDominantPattern(paths, BuildFileDatePatterns(), 2);
  ASSERT_TRUE(result.ok && result.best);
  EXPECT_EQ(result.best->id, "FOLDER_Y_M");
  // One reader serves all paths, so the winner's rule is prepared once.
  const PathDateReader reader(result);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const PathDate date = reader.Read(paths[i]);
    EXPECT_TRUE(date.valid) << paths[i];
    EXPECT_EQ(date.year, 2019);
    // Index i holds month i/2 + 1: indexes 0 and 1 are January, 22 and 23 December.
    EXPECT_EQ(date.month, static_cast<int>(i / 2 + 1));
    EXPECT_EQ(date.day, 0);
  }
}

}  // namespace
}  // namespace quorvane
