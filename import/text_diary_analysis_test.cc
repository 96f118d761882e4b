// The text-diary analysis on the test's thread: entry grouping, the line and
// article limits of the report, dates from file names, stops at every step
// and input that is not a diary at all.
#include "import/text_diary_analysis.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "import/file_date_patterns.h"

namespace quorvane {
namespace {

using nlohmann::json;

// Holds one run's raw report text, its parsed form (null when the text is empty) and the base date
// as the analysis left it.
struct Outcome {
  std::u16string text;
  json report;
  BaseDate base;
};

// Analyses the files as the task does with several picked files.
Outcome Analyze(
    const std::vector<std::string>& paths, const DominantResult& dominant = {},
    std::function<bool()> stop_test = [] { return false; }, std::uint64_t limit = 30720) {
  // Each FileData starts with only its path, and the analysis loads the lines itself.
  // sampleLineCount 3 caps each entity's "lines" at three. The base date starts at 2001-02-03.
  std::vector<FileData> files;
  for (const std::string& path : paths) files.push_back({path, {}, {}});
  TextAnalysisOptions options;
  options.allFiles = paths;
  options.diaryExtensions = {"txt"};
  options.byteLimit = limit;
  options.sampleLineCount = 3;
  Outcome run;
  run.base = {2001, 2, 3};
  StickyStop stop(std::move(stop_test));
  run.text = AnalyzeTextDiaries(files, options, dominant, run.base, stop);
  // An empty text is what a stop leaves, so the report is parsed only otherwise.
  if (!run.text.empty()) run.report = json::parse(WideToUtf8(run.text));
  return run;
}

// Builds a heading candidate on the given line, with landmark lines above it and a form index; the
// capture is always "//".
HeadingMatch Candidate(std::int32_t line, std::int32_t landmark = 0, std::int32_t index = 17) {
  HeadingMatch h;
  h.lineIndex = line;
  h.landmarkLines = landmark;
  h.regexIndex = index;
  h.regexCapture = "//";
  return h;
}

// The report's exact text: members in order, no white space, every "/"
// escaped, the fixed members of a text article.
TEST(TextDiaryAnalysisTest, TheReportTextByteForByte) {
  ScopedTempDir dir;
  const std::string path = dir.WriteFile("x.txt", "[2024/01/02] a\n");
  std::string escaped;
  // The report writes each "/" as "\/", so the path is escaped the same way.
  for (char c : path) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  // With a single heading no bracket marks are counted, so leftCount and rightCount are 0 and only
  // the date is erased: "[2024/01/02] a" becomes "[] a". lineEnd 1 is the empty line after the
  // final newline.
  const std::string pattern =
      R"("regexIndex":13,"regexCapture":"\/\/","leftCount":0,"rightCount":0,"leftText":"",)"
      R"("rightText":"")";
  const std::string expected =
      R"({"type":"text","inf":{"ok":false,"reason":"","best":null},"appears":{)" + pattern +
      R"(,"date":{)" + pattern +
      R"(},"time":{"regexIndex":-1,"regexCapture":"","leftCount":0,"rightCount":0,)"
      R"("leftText":"","rightText":""}},"attach":{"bestLeft":"","bestRight":""},)"
      R"("entities":[{"filepath":")" +
      escaped +
      R"(","lines":["[2024\/01\/02] a",""],"articles":[{"dateText":"2024\/01\/02",)"
      R"("timeText":"","date":{"usedBaseDate":false,"year":2024,"month":1,"day":2,)"
      R"("hour":null,"minute":null,"second":null},"lineStart":0,"lineEnd":1,"landmark":0,)"
      R"("text":"[] a\n","html":null,"svg":null,"images":[],"attaches":[],"inplaces":[]}]}]})";
  EXPECT_EQ(WideToUtf8(Analyze({path}).text), expected);
}

TEST(TextDiaryAnalysisTest, EntriesRunFromHeadingToHeading) {
  AppearPattern heading;
  heading.regexIndex = 17;
  heading.regexCapture = "//";
  std::vector<FileData> files(4);
  files[0].path = "a";
  files[0].lines.assign(10, "x");
  files[0].headings = {Candidate(1), Candidate(3, 0, 16), Candidate(4, 1), Candidate(8)};
  files[1].path = "b";
  files[1].lines.assign(3, "x");  // no fitting candidate
  files[2].path = "c";            // not loaded
  files[3].path = "d";
  files[3].lines.assign(2, "x");
  files[3].headings = {Candidate(0, 1)};  // nothing above the first line
  const auto entries = GroupHeadingCandidates(files, heading, [] { return false; });
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (std::vector<EntrySpan>{{"a", 1, 2, 1}, {"a", 3, 7, 4}, {"a", 8, 9, 8}}));
  // Without a fitting candidate the whole file is one entry with heading -1; an unloaded file
  // spans 0 to 0.
  EXPECT_EQ(entries[1], (std::vector<EntrySpan>{{"b", 0, 2, -1}}));
  EXPECT_EQ(entries[2], (std::vector<EntrySpan>{{"c", 0, 0, -1}}));
  EXPECT_EQ(entries[3], (std::vector<EntrySpan>{{"d", 0, 1, 0}}));
  // No heading form: every file is one entry.
  const auto whole = GroupHeadingCandidates(files, AppearPattern{}, [] { return false; });
  EXPECT_EQ(whole[0], (std::vector<EntrySpan>{{"a", 0, 9, -1}}));
  heading.regexIndex = 99;
  // Form 99 matches no candidate, so a again becomes a single entry.
  EXPECT_EQ(GroupHeadingCandidates(files, heading, [] { return false; })[0].size(), 1u);
}

TEST(TextDiaryAnalysisTest, ThirtyLinesLoseTheirLastTwo) {
  ScopedTempDir dir;
  std::string text = "2024/01/02\n";
  for (int i = 1; i < 29; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string p29 = dir.WriteFile("a.txt", text.substr(0, text.size() - 1));  // 29 lines
  const std::string p30 = dir.WriteFile("b.txt", text + "line 29");                 // 30 lines
  const Outcome run = Analyze({p29, p30});
  ASSERT_TRUE(run.report.is_object());
  const json& a = run.report["entities"][0];
  const json& b = run.report["entities"][1];
  EXPECT_EQ(a["articles"][0]["lineEnd"], 28);
  EXPECT_EQ(b["articles"][0]["lineEnd"], 27);
  EXPECT_TRUE(b["articles"][0]["text"].get<std::string>().ends_with("line 27"));
  EXPECT_EQ(a["lines"], (json{"2024/01/02", "line 1", "line 2"}));  // three asked
}

TEST(TextDiaryAnalysisTest, ArticlesAfterTheFirstHundredStopAtTenThousandLines) {
  ScopedTempDir dir;
  auto diary = [&](const std::string& name, int entries, int lines_each) {
    std::string text;
    for (int i = 0; i < entries; ++i) {
      // Entry i is headed 2020/m/d, with d cycling through 1 to 28 and m stepping every 28
      // entries, so 300 entries stay within months 1 to 11.
      text += "[2020/" + std::to_string(1 + i / 28 % 12) + "/" + std::to_string(1 + i % 28) + "]\n";
      for (int k = 1; k < lines_each; ++k) text += "x\n";
    }
    return dir.WriteFile(name, text);
  };
  // 300 entries of 30 lines: 9000 lines, all reported (the file's last
  // two lines go, the last entry ends early).
  Outcome run = Analyze(
      {diary("a.txt", 300, 30)}, {}, [] { return false; }, 1 << 20);
  ASSERT_TRUE(run.report.is_object());
  EXPECT_EQ(run.report["entities"][0]["articles"].size(), 300u);
  // 300 entries of 40 lines: the entry that takes the total past 10000
  // lines (the 251st) and all after it are left out.
  run = Analyze(
      {diary("b.txt", 300, 40)}, {}, [] { return false; }, 1 << 20);
  // 250 entries of 40 lines make exactly 10000 lines; the 251st would reach 10040.
  EXPECT_EQ(run.report["entities"][0]["articles"].size(), 250u);
  // Never fewer than 100.
  run = Analyze(
      {diary("c.txt", 150, 200)}, {}, [] { return false; }, 1 << 20);
  // The first 100 entries already hold 20000 lines. They stay regardless, and the 101st, already
  // past 10000, goes.
  EXPECT_EQ(run.report["entities"][0]["articles"].size(), 100u);
}

TEST(TextDiaryAnalysisTest, UndatedArticlesTakeTheirFileNamesDate) {
  ScopedTempDir dir;
  const std::vector<std::string> days = {dir.WriteFile("2024-01-05.txt", "no date\n"),
                                         dir.WriteFile("2024-01-06.txt", "nothing\n")};
  const DominantResult by_day = DetectDominantPattern(days, BuildFileDatePatterns(), 2);
  ASSERT_TRUE(by_day.ok);
  Outcome run = Analyze(days, by_day);
  ASSERT_TRUE(run.report.is_object());
  // No heading exists, so appears reports -1 and the dates come from the file names.
  EXPECT_EQ(run.report["appears"]["regexIndex"], -1);
  EXPECT_EQ(run.report["inf"]["best"]["id"], by_day.best->id);
  const json& first = run.report["entities"][0]["articles"][0];
  // A name with a date but no time gives hour, minute and second 0, unlike a text heading, which
  // leaves them null.
  EXPECT_EQ(first["date"], (json{{"usedBaseDate", false},
                                 {"year", 2024},
                                 {"month", 1},
                                 {"day", 5},
                                 {"hour", 0},
                                 {"minute", 0},
                                 {"second", 0}}));
  EXPECT_EQ(first["lineStart"], 0);
  EXPECT_EQ(first["lineEnd"], 1);
  EXPECT_EQ(first["landmark"], -1);
  EXPECT_EQ(first["text"], "no date\n");
  EXPECT_EQ(run.base.day, 6);  // moved by each dated article

  // A month-only name takes its day from the running base date.
  const std::vector<std::string> months = {dir.WriteFile("201704.txt", "a"),
                                           dir.WriteFile("201705.txt", "b")};
  const DominantResult by_month = DetectDominantPattern(months, BuildFileDatePatterns(), 2);
  ASSERT_TRUE(by_month.ok);
  run = Analyze(months, by_month);
  const json& april = run.report["entities"][0]["articles"][0]["date"];
  EXPECT_EQ(april["year"], 2017);
  EXPECT_EQ(april["month"], 4);
  // 201704 names no day, so the day is 3, taken from the base date 2001-02-03 as it stood.
  EXPECT_EQ(april["day"], 3);
  EXPECT_EQ(run.base.month, 5);

  // Without a pattern: nothing.
  run = Analyze({days[0]});
  EXPECT_EQ(run.report["entities"][0]["articles"][0]["date"]["year"], nullptr);
  // Without a dominant pattern the undated article gets no date, and the base date stays
  // unchanged.
  EXPECT_EQ(run.base.year, 2001);
}

TEST(TextDiaryAnalysisTest, AStopAtAnyStepLeavesNoReport) {
  ScopedTempDir dir;
  const std::vector<std::string> paths = {
      dir.WriteFile("a.txt", "[2024/01/02] x [img:p.jpg]\nline\n[2024/01/03]\n12:30 y\n"),
      dir.WriteFile("b.txt", "[2024/01/04]\nz\n"), dir.WriteFile("p.jpg", "j")};
  int questions = 0;
  // A full run counts how often the stop is asked; the comma operator lets the lambda count and
  // still answer false.
  ASSERT_FALSE(Analyze(paths, {}, [&] { return ++questions, false; }).text.empty());
  ASSERT_GT(questions, 20);
  // Stopping at each question in turn, from the first to the last, must always give empty text,
  // never a partial report.
  for (int stop_at = 1; stop_at <= questions; ++stop_at) {
    int asked = 0;
    EXPECT_TRUE(Analyze(paths, {}, [&] { return ++asked >= stop_at; }).text.empty()) << stop_at;
  }
}

TEST(TextDiaryAnalysisTest, InputThatIsNoDiaryStillGivesAReport) {
  ScopedTempDir dir;
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
  std::string headings;
  for (int i = 0; i < 10000; ++i) headings += "2020/01/0" + std::to_string(1 + i % 9) + "\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"binary.txt", binary},
      {"invalid.txt", "\xC3\x28 2024/01/02 \xFF\xFE\n\x80 12:30\n"},
      {"nul.txt", std::string("2024/01/02\0x\n\0\0\n", 16)},
      {"long.txt", std::string(100 * 1024, 'a') + " 2024/01/02 " + std::string(50, '1')},
      {"dates.txt", std::string(30000, '1') + "/" + std::string(20, '2')},
      {"empty.txt", ""},
      {"headings.txt", headings},
      {"sjis.txt", "\x82\xa0\x81\x40 2024/01/02\n\x82"},
  };
  // Each case runs with a 1 MiB byte limit and must still yield a text report holding at least one
  // article.
  for (const auto& c : cases) {
    const std::string path = dir.WriteFile(c.name, c.bytes);
    const Outcome run = Analyze(
        {path}, {}, [] { return false; }, 1 << 20);
    ASSERT_TRUE(run.report.is_object()) << c.name;
    EXPECT_EQ(run.report["type"], "text") << c.name;
    EXPECT_FALSE(run.report["entities"][0]["articles"].empty()) << c.name;
  }
  // A file that cannot be read: one empty article.
  const Outcome missing = Analyze({dir / "missing.txt"});
  const json& article = missing.report["entities"][0]["articles"][0];
  EXPECT_EQ(article["lineEnd"], 0);
  EXPECT_EQ(article["text"], "");
  EXPECT_EQ(missing.report["entities"][0]["lines"], json::array());
}

}  // namespace
}  // namespace quorvane
