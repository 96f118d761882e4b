// The export's rules case by case: formats, ranges, the word filter, dates
// that do not read, NULL and empty texts, and the text the page polls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/testing/export_diary.h"

namespace quorvane {
namespace testing {
namespace {

// The first and last lines of every run's text, with the placeholders left unexpanded.
constexpr char kHeader[] = "========== ${Exporting} ==========\n\n";
constexpr char kComplete[] = "========== ${Complete} ==========\n";

// The writer's lines: between the header and the complete line.
std::string Body(const std::string& text) {
  const std::size_t start = text.find(kHeader);
  const std::size_t end = text.find(kComplete);
  // The header must be at offset 0, and the closing line must be present; otherwise the marker
  // returned never equals an expected body.
  if (start != 0 || end == std::string::npos) return "<malformed: " + text + ">";
  // sizeof counts the terminating NUL, hence the minus one.
  return text.substr(sizeof kHeader - 1, end - (sizeof kHeader - 1));
}

// "S/F/E" from the three counter lines at the end.
std::string Counters(const std::string& text) {
  const std::size_t end = text.find(kComplete);
  if (end == std::string::npos) return "<none>";
  std::string counts;
  // Each ": " after the closing line starts a count, taken up to the next non-digit. For the last
  // count, stop is npos, so the rest of the text is taken. The closing line of an empty run gives
  // "0/0/0".
  for (std::size_t at = end; (at = text.find(": ", at)) != std::string::npos; at += 2) {
    const std::size_t stop = text.find_first_not_of("0123456789", at + 2);
    if (!counts.empty()) counts += "/";
    counts += text.substr(at + 2, stop - at - 2);
  }
  return counts;
}

struct EdgeCase {
  const char* name;
  std::vector<EntryColumns> entries;
  ExportArguments arguments;
  std::string body;      // the writer's lines
  std::string counters;  // succeeded/failed/excluded
};

// Cases run one after another on the same diary; the counters read succeeded/failed/excluded.
std::vector<EdgeCase> EdgeCases() {
  const EntryColumns late2023{.date = "2023-12-31 23:59:59", .text = "old"};
  const EntryColumns new_year{.date = "2024-01-01 00:00:00", .text = "new"};
  const EntryColumns jan31{.date = "2024-01-31 10:00:00", .text = "last"};
  // Formats match byte for byte, so csv and the full-width spelling both give an empty body. A
  // bare day as upper bound compares as text, so later times on that day fall outside it. An empty
  // included word matches every text. An empty excluded word excludes entries that have a text and
  // keeps one without. Text exports drop entries with NULL or empty text, or no date, without a
  // line or count. An unreadable date gets a fail line in text and per-day exports but passes
  // through a one-file JSON export.
  return {
      {"OtherFormat", {new_year}, {.format = "csv"}, "", "0/0/0"},
      {"FullWidthFormat", {new_year}, {.format = "ｊｓｏｎ"}, "", "0/0/0"},
      {"LowerBoundOnly",
       {late2023, new_year},
       {.format = "text", .from = "2024-01-01"},
       "---------- ${StartAsText}\n  + [${Succeed}] <2024-01-01 00:00:00>\n\n",
       "1/0/0"},
      {"UpperDayLeavesOutItsTimes",
       {new_year, jan31},
       {.format = "text", .to = "2024-01-31"},
       "---------- ${StartAsText}\n  + [${Succeed}] <2024-01-01 00:00:00>\n\n",
       "1/0/0"},
      {"ApostropheInBoundIsText",
       {late2023, jan31},
       {.format = "text", .from = "2024-01-05' OR '1'='1"},
       "---------- ${StartAsText}\n  + [${Succeed}] <2024-01-31 10:00:00>\n\n",
       "1/0/0"},
      {"IncludeAndExclude",
       {{.date = "2024-01-01 00:00:01", .text = "ab"},
        {.date = "2024-01-01 00:00:02", .text = "a"},
        {.date = "2024-01-01 00:00:03", .text = "c"}},
       {.format = "text", .include = {"a"}, .exclude = {"b"}},
       "---------- ${StartAsText}\n"
       "  * [${Exclude}] <2024-01-01 00:00:01>\n"
       "  + [${Succeed}] <2024-01-01 00:00:02>\n"
       "  * [${Exclude}] <2024-01-01 00:00:03>\n\n",
       "1/0/2"},
      {"EmptyIncludedWordKeepsAll",
       {{.date = "2024-01-01 00:00:01", .text = "x"}},
       {.format = "text", .include = {"zzz", ""}},
       "---------- ${StartAsText}\n  + [${Succeed}] <2024-01-01 00:00:01>\n\n",
       "1/0/0"},
      {"EmptyExcludedWordExcludesTextsOnly",
       {{.date = "2024-01-01 00:00:01", .text = "x"}, {.date = "2024-01-01 00:00:02"}},
       {.format = "json", .exclude = {""}},
       "---------- ${StartAsJson}\n"
       "  * [${Exclude}] <2024-01-01 00:00:01>\n"
       "  + [${Succeed}] <2024-01-01 00:00:02>\n\n",
       "1/0/1"},
      {"TextSkipsNullAndEmptyTexts",
       {{.date = "2024-01-01 00:00:01"},
        {.date = "2024-01-01 00:00:02", .text = ""},
        {.date = std::nullopt, .text = "no date"}},
       {.format = "text", .exclude = {"e"}},
       "---------- ${StartAsText}\n\n",
       "0/0/0"},
      {"TextOneFileRefusesUnreadableDate",
       {{.date = "2024-01-05T08:00:00", .text = "t"}, {.date = "0999-01-02 03:04:05", .text = "u"}},
       {.format = "text"},
       "---------- ${StartAsText}\n"
       "  + [${Succeed}] <999-01-02 03:04:05>\n"
       "  - [${Fail}] ${InvalidDate} <2024-01-05T08:00:00>\n\n",
       "1/0/0"},
      {"JsonOneFileKeepsUnreadableDate",
       {{.date = "2024-01-05T08:00:00", .text = "t"}},
       {.format = "json"},
       "---------- ${StartAsJson}\n  + [${Succeed}] <2024-01-05T08:00:00>\n\n",
       "1/0/0"},
      {"JsonPerDayRefusesUnreadableDate",
       {{.date = "2024-01-05T08:00:00", .text = "t"}},
       {.format = "json", .one_file = false},
       "---------- ${StartAsJson}\n"
       "+ 2024-01-05.json\n"
       "  - [${Fail}] ${InvalidDate} <2024-01-05T08:00:00>\n\n"
       "\n"
       "\n",
       "0/0/0"},
      {"PerDayUpperBoundListsTheWholeDay",
       {{.date = "2024-01-05 08:00:00", .text = "t"}, {.date = "2024-01-05 20:00:00", .text = "u"}},
       {.format = "json", .one_file = false, .to = "2024-01-05 12:00:00"},
       "---------- ${StartAsJson}\n"
       "+ 2024-01-05.json\n"
       "  + [${Succeed}] <2024-01-05 08:00:00>\n"
       "  + [${Succeed}] <2024-01-05 20:00:00>\n"
       "\n"
       "\n",
       "2/0/0"},
      {"PerDayTextDayAllExcluded",
       {{.date = "2024-01-05 08:00:00", .text = "secret"}},
       {.format = "text", .one_file = false, .exclude = {"secret"}},
       "---------- ${StartAsText}\n"
       "+ 2024-01-05.txt\n"
       "  * [${Exclude}] <2024-01-05 08:00:00>\n"
       "\n",
       "0/0/1"},
      {"NoEntries", {}, {.format = "json"}, "---------- ${StartAsJson}\n\n", "0/0/0"},
  };
}

// Parameterised by ExportDiaryKind, so every test runs on a plain and on an encrypted diary.
class ExportEdgeTest : public ExportDiaryTest {};

TEST_P(ExportEdgeTest, CasesOfTheRules) {
  for (const EdgeCase& edge : EdgeCases()) {
    SCOPED_TRACE(edge.name);
    // Emptying logs first keeps the previous case's entries out; each case also gets a new output
    // folder.
    ASSERT_TRUE(SQLExeStatement(core_, diary_->path(), {{"DELETE FROM logs;", {}}}, true));
    for (const EntryColumns& entry : edge.entries) AddEntry(entry);
    const std::string out = NewOutputFolder();
    const ExportOutcome outcome = Export(out, edge.arguments);
    // Status is 0 in every case, including those that log fail lines.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(Body(outcome.text), edge.body);
    EXPECT_EQ(Counters(outcome.text), edge.counters);
  }
}

TEST_P(ExportEdgeTest, OtherFormatsWriteNothing) {
  AddEntry({.date = "2024-01-01 00:00:00", .text = "x"});
  const std::string out = NewOutputFolder();
  // An unknown format gives only the header, the closing line and zero counters, and creates
  // nothing in the folder.
  const ExportOutcome outcome = Export(out, {.format = "csv"});
  EXPECT_EQ(outcome.text,
            "========== ${Exporting} ==========\n\n"
            "========== ${Complete} ==========\n"
            "  ${Succeed}: 0 /   ${Fail}: 0 /   ${Exclude}: 0");
  EXPECT_TRUE(Tree(out).empty());
}

TEST_P(ExportEdgeTest, EmptyDiaryGivesAnEmptyArray) {
  const std::string out = NewOutputFolder();
  EXPECT_EQ(Export(out, {.format = "json"}).status, 0);
  // RunName finds the run's file with this extension; the folder must hold that one file and
  // nothing else.
  const std::string name = RunName(out, ".json");
  EXPECT_EQ(Tree(out), std::vector<std::string>{name});
  // After the leading bytes, the file holds an array with no entries, split over two lines.
  EXPECT_EQ(ScopedTempDir::ReadFile(out + "/" + name), "\xEF\xBB\xBF[\n]");
}

TEST_P(ExportEdgeTest, DiaryNotOpenWritesNothing) {
  const std::string out = NewOutputFolder();
  // A database path that does not exist gives status 2, no writer lines and an empty folder.
  const ExportOutcome outcome = Export(out, {.format = "json", .database = u"/no/such/diary.db"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(Body(outcome.text), "");
  EXPECT_TRUE(Tree(out).empty());
}

TEST_P(ExportEdgeTest, PageTakesLinesWhileTheExportRuns) {
  AddEntry({.date = "2024-01-01 00:00:00", .text = "x"});
  const std::string out = NewOutputFolder();
  // The writer waits for the database while the test holds it.
  core_.LockDatabase();
  ASSERT_TRUE(Launch(out, {.format = "text"}));
  std::u16string first;
  while (first.empty()) {
    // Polling with 0 gives nothing while -1 returns the pending text; the loop spins until the
    // header shows up.
    EXPECT_EQ(core_.GetExportOutputText(0), u"");
    first = core_.GetExportOutputText(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  core_.UnlockDatabase();
  EXPECT_EQ(first, u"========== ${Exporting} ==========\n\n");
  WaitIdle();
  // Once the run has ended, the poll is empty and the remaining lines come with the popped result.
  EXPECT_EQ(core_.GetExportOutputText(-1), u"");
  const ExportOutcome outcome = Pop();
  // The header already taken by polling is not repeated; the popped text starts at the section
  // line.
  EXPECT_EQ(outcome.text.rfind("---------- ${StartAsText}\n", 0), 0u) << outcome.text;
}

// Columns nested past the value-tree limit read as columns that do not parse.
TEST_P(ExportEdgeTest, DeeplyNestedColumnsReadAsUnparsable) {
  // Three hundred levels of brackets, deeper than the value-tree limit, in all three columns.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  AddEntry({.date = "2024-01-01 00:00:00", .image = deep, .attach = deep, .property = deep});
  const std::string out = NewOutputFolder();
  EXPECT_EQ(Export(out, {.format = "json"}).status, 0);
  const std::string written = ScopedTempDir::ReadFile(out + "/" + RunName(out, ".json"));
  // The entry ends with svg null and an empty property array, as for columns that do not parse.
  EXPECT_NE(written.find("    \"svg\": null,\n    \"property\": []\n  }"), std::string::npos)
      << written;
}

// A diary whose entries cannot be read fails the run instead of giving an
// empty export that looks complete.
TEST_P(ExportEdgeTest, UnreadableEntriesFailTheRun) {
  AddEntry({.date = "2024-01-01 00:00:00", .text = "x"});
  // Renaming the table leaves the file openable but makes the entries query fail.
  ASSERT_TRUE(
      SQLExeStatement(core_, diary_->path(), {{"ALTER TABLE logs RENAME TO old_logs;", {}}}, true));
  struct Case {
    const char* format;
    bool one_file;
    const char* body;
  };
  const Case cases[] = {
      {"json", true, "---------- ${StartAsJson}\n- [${Fail}]\n\n"},
      {"json", false, "---------- ${StartAsJson}\n- [${Fail}]\n\n"},
      {"text", true, "---------- ${StartAsText}\n- [${Fail}]\n\n"},
      {"text", false, "---------- ${StartAsText}\n- [${Fail}]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.one_file ? " one file" : " per day"));
    const std::string out = NewOutputFolder();
    const ExportOutcome outcome = Export(out, {.format = c.format, .one_file = c.one_file});
    // All four combinations end with the same status, 110.
    EXPECT_EQ(outcome.status, 110);
    EXPECT_EQ(Body(outcome.text), c.body);
    // No export file; a per-day run keeps only its empty base folder.
    for (const std::string& name : Tree(out)) EXPECT_EQ(name.back(), '/') << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Diaries, ExportEdgeTest,
                         ::testing::Values(ExportDiaryKind::kPlain, ExportDiaryKind::kEncrypted),
                         ExportDiaryKindName);

}  // namespace
}  // namespace testing
}  // namespace quorvane
