// The import analysis through a real AppCore: files made here, the task
// launched, polled and popped as the page does, and the report parsed back.
#include "import/import_analysis_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/task_result.h"
#include "core/testing/forwarding_core.h"
#include "import/import_task_kinds.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Polls every millisecond, 60000 times, so for about a minute at least, then asks once more so a
// late finish still counts.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 60000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A path as the report writes it: every "/" escaped.
std::string EscapedPath(const std::string& path) {
  std::string escaped;
  // For example, "/tmp/a.json" becomes "\/tmp\/a.json", matching the report's own escaping.
  for (char c : path) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return escaped;
}

struct Report {
  // Stays -1 when no result could be popped, so such a report is never taken for status 0.
  std::int32_t error = -1;
  std::u16string text;
  ValueTree json;
};

class ImportAnalysisTaskTest : public ::testing::Test {
 protected:
  // The import task kinds must be registered before BeginImportAnalysis can start one.
  ImportAnalysisTaskTest() { RegisterImportTaskKinds(core_.task_factories()); }
  // Stops any task a failed test left running before the temporary folder and the core go away.
  ~ImportAnalysisTaskTest() override { core_.StopAllTasks(); }

  static ImportAnalysisRequest Request(const std::vector<std::string>& paths,
                                       std::u16string extensions) {
    ImportAnalysisRequest request;
    for (const std::string& path : paths)
      request.paths += (request.paths.empty() ? u"" : u";") + Utf8ToWide(path);
    request.extensions = std::move(extensions);
    // The base date 2001-02-03 is what undated entries of a single file get, as the one-file test
    // checks.
    request.year = 2001, request.month = 2, request.day = 3;
    request.single_file_limit = 102400, request.multi_file_limit = 30720,
    request.report_line_limit = 100;
    return request;
  }

  Report Analyze(const std::vector<std::string>& paths,
                 std::u16string extensions = u"txt;json;js") {
    EXPECT_TRUE(core_.BeginImportAnalysis(Request(paths, std::move(extensions))));
    // Waits for one completed task; the popped result is gone afterwards, so the next Analyze call
    // in a test can wait for a count of one again.
    EXPECT_TRUE(WaitUntil([&] { return core_.GetCompleteTaskCount() == 1; }));
    TaskResult result;
    Report report;
    if (!core_.PopTaskResult(result)) return report;
    EXPECT_EQ(result.type, kTaskTypeImportAnalysis);
    report.error = result.error;
    report.text = result.jsonText;
    // An empty text, as after a stop or failure, is left unparsed.
    if (!report.text.empty()) report.json = ValueTree::parse(WideToUtf8(report.text));
    return report;
  }

  static std::string Entry(const std::string& guid, const std::string& date = "") {
    ValueTree entry = {{"guid", guid}, {"text", "text of " + guid}};
    // Without a date the entry has no "date" member at all, so the file's or the base date must
    // supply it.
    if (!date.empty()) entry["date"] = date;
    return entry.dump();
  }

  static std::string Entries(int count, const std::string& prefix = "e") {
    std::string json = "[";
    for (int i = 0; i < count; ++i) json += (i ? "," : "") + Entry(prefix + std::to_string(i));
    return json + "]";
  }

  ScopedTempDir dir_;
  AppCore core_;
};

TEST_F(ImportAnalysisTaskTest, FortyDatedFilesVoteTwiceAndFifteenAreRead) {
  fs::create_directory(dir_ / "diary");
  for (int i = 0; i < 40; ++i) {
    // i runs 0..39: i = 0 gives 20170101, i = 19 gives 20170120 and i = 20 gives 20170201.
    const int month = 1 + i / 20, day = 1 + i % 20;
    char name[32];
    std::snprintf(name, sizeof name, "diary/2017%02d%02d.json", month, day);
    dir_.WriteFile(name, "[" + Entry("g" + std::to_string(i)) + "]");
  }
  const Report report = Analyze({dir_ / "diary"});
  EXPECT_EQ(report.error, 0);
  const ValueTree& inf = report.json["inf"];
  EXPECT_EQ(inf["ok"], true);
  EXPECT_EQ(inf["reason"], "");
  EXPECT_EQ(inf["best"]["id"], "YMD8");
  // Forty files give a count of 80, twice the number of files.
  EXPECT_EQ(inf["best"]["count"], 80);
  EXPECT_EQ(inf["best"]["coverage"], 1.0);
  EXPECT_EQ(inf["best"]["confidence"], 1.0);
  EXPECT_EQ(inf["best"]["examples"], ValueTree({"20170101.", "20170102.", "20170103.", "20170104.",
                                                "20170105.", "20170106."}));
  EXPECT_EQ(inf["best"]["groups"], ValueTree({"Y", "M", "D"}));
  const ValueTree& entities = report.json["entities"];
  // Only the first 15 of the 40 files are read, in name order, so the last one read is 20170115.
  ASSERT_EQ(entities.size(), 15u);
  EXPECT_EQ(entities[0]["filepath"], dir_ / "diary/20170101.json");
  EXPECT_EQ(entities[14]["filepath"], dir_ / "diary/20170115.json");
  // Undated entries take their file's date, at midnight.
  EXPECT_EQ(
      entities[14]["articles"][0]["date"],
      ValueTree(
          {{"year", 2017}, {"month", 1}, {"day", 15}, {"hour", 0}, {"minute", 0}, {"second", 0}}));
  EXPECT_EQ(entities[14]["articles"][0]["guid"], "g14");
}

TEST_F(ImportAnalysisTaskTest, OneFileIsReadWithoutPatternAndTheBaseDate) {
  // The first entry has an ISO-like date and the second a timestamp form; both are kept as
  // written.
  std::string json = "[" + Entry("dated", "2020-01-02 03:04:05") + "," +
                     Entry("stamp", "Wed Oct 10 20:19:24 +0000 2018");
  // 2 dated entries plus 30 undated ones make 32, more than the 20 kept per file.
  for (int i = 0; i < 30; ++i) json += "," + Entry("u" + std::to_string(i));
  const Report report = Analyze({dir_.WriteFile("2019-05-06.json", json + "]")}, u"json");
  // With one file no pattern is looked for, so there is no best pattern and no reason.
  EXPECT_EQ(report.json["inf"], ValueTree::parse(R"({"ok":false,"reason":"","best":null})"));
  ASSERT_EQ(report.json["entities"].size(), 1u);
  const ValueTree& articles = report.json["entities"][0]["articles"];
  // 32 entries are parsed but only 20 kept.
  ASSERT_EQ(articles.size(), 20u);
  EXPECT_EQ(
      articles[0]["date"],
      ValueTree(
          {{"year", 2020}, {"month", 1}, {"day", 2}, {"hour", 3}, {"minute", 4}, {"second", 5}}));
  EXPECT_EQ(articles[1]["date"], ValueTree({{"year", 2018},
                                            {"month", 10},
                                            {"day", 10},
                                            {"hour", 20},
                                            {"minute", 19},
                                            {"second", 24}}));
  // No pattern is looked for with one file, so the name's date is not used.
  EXPECT_EQ(
      articles[2]["date"],
      ValueTree(
          {{"year", 2001}, {"month", 2}, {"day", 3}, {"hour", 0}, {"minute", 0}, {"second", 0}}));
  // Slots 0 and 1 hold the dated entries, so u0 through u17 fill the remaining 18 slots.
  EXPECT_EQ(articles[19]["guid"], "u17");
}

// The whole report of a small file, byte for byte: no white space, every
// "/" escaped, doubles with six decimals, members in their order.
TEST_F(ImportAnalysisTaskTest, ReportTextIsExact) {
  const std::string path =
      dir_.WriteFile("one.json", R"([{"guid":"g/1","date":"2021/03/04 05:06:07",
    "text":"日記 <a>\t", "color":"#fff", "svg":"<svg/>", "modified":"m",
    "property":[{"name":"p","value":1.5,"numbers":[1,-2],"expression":"x"},{"name":"q","numbers":[3]},
                {"name":"r"},{"name":"s","value":true},{"name":"t","value":"v","expression":"e"}]}])");
  const Report report = Analyze({path});
  // Each empty "appear" block: no regex, no counts, no text on either side.
  const std::string appear =
      R"("regexIndex":-1,"regexCapture":"","leftCount":0,"rightCount":0,"leftText":"","rightText":"")";
  const std::string expected =
      R"({"type":"json","inf":{"ok":false,"reason":"","best":null},"appear":{)" + appear +
      R"(,"date":{)" + appear + R"(},"time":{)" + appear +
      R"(}},"attach":{"bestLeft":"","bestRight":""},"entities":[{"filepath":")" +
      EscapedPath(path) +
      R"(","articles":[{"guid":"g\/1","modified":"m","color":"#fff","text":"日記 <a>\t","html":"日記 &lt;a&gt;\t",)"
      R"("svg":"<svg\/>","date":{"year":2021,"month":3,"day":4,"hour":5,"minute":6,"second":7},"images":[],)"
      R"("embeds":[],"attachments":[],"property":[{"name":"p","value":1.500000,"numbers":[1.000000,-2.000000],)"
      R"("expression":"x"},{"name":"q","numbers":[3.000000]},{"name":"s","value":true},)"
      R"({"name":"t","value":"v","expression":"e"}],"inplaces":[]}]}]})";
  EXPECT_EQ(WideToUtf8(report.text), expected);
}

TEST_F(ImportAnalysisTaskTest, ReferencesNeedExactlyOneFileOfTheirName) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  // Each reference names a file by guid and extension; the files written below decide which
  // references survive.
  const std::string json = dir_.WriteFile("a/20200101.json", R"([{"guid":"x","date":"2020-01-01",
    "images":[{"guid":"twice","extension":"png","filename":"t.png"},{"guid":"once","extension":"png"},
              {"guid":"none","extension":"png"}],
    "embeds":[{"guid":"note","extension":"txt","filename":"n.txt"}],
    "attachments":[{"guid":"once","extension":"png","filename":"o.png"}]}])");
  dir_.WriteFile("a/twice.png", "1");
  // "twice.png" exists in both folders, so the reference to it is dropped.
  dir_.WriteFile("b/twice.png", "2");
  const std::string once = dir_.WriteFile("a/once.png", "3");
  // "x-once.png" only ends like "once.png" and must not count as a second match.
  dir_.WriteFile("b/x-once.png", "4");  // another file's name ends the same way
  const std::string note =
      dir_.WriteFile("b/note.txt", "\xEF\xBB\xBFline 1\r\nline 2\r\n" + std::string(2000, 'z'));
  const Report report = Analyze({dir_ / "a", dir_ / "b"}, u"json");
  ASSERT_EQ(report.json["entities"].size(), 1u);
  const ValueTree& article = report.json["entities"][0]["articles"][0];
  // Only "once" survives: "twice" has two files and "none" has none; the filename stays empty
  // because the entry gives none.
  EXPECT_EQ(article["images"],
            ValueTree::parse(R"([{"filepath":")" + once +
                             R"(","filename":"","extension":"png","guid":"once"}])"));
  ASSERT_EQ(article["embeds"].size(), 1u);
  EXPECT_EQ(article["embeds"][0]["filepath"], note);
  EXPECT_EQ(article["embeds"][0]["filename"], "n.txt");
  // 1024 bytes are read: the 3-byte mark and the 16 bytes of the two CRLF lines leave 1005 "z";
  // the mark is dropped and CRLF becomes LF.
  EXPECT_EQ(article["embeds"][0]["text"], "line 1\nline 2\n" + std::string(1024 - 3 - 16, 'z'));
  EXPECT_EQ(article["attachments"],
            ValueTree::parse(R"([{"filepath":")" + once +
                             R"(","filename":"o.png","extension":"png","guid":"once",)"
                             R"("file":"o.png","link":false}])"));
  EXPECT_EQ(report.json["entities"][0]["filepath"], json);
}

TEST_F(ImportAnalysisTaskTest, FolderAndOneOfItsFilesAreOneEntity) {
  fs::create_directory(dir_ / "d");
  const std::string first = dir_.WriteFile("d/2020-01-01.json", "[" + Entry("a") + "]");
  dir_.WriteFile("d/2020-01-02.json", "[" + Entry("b") + "]");
  // The first file is picked twice, through its folder and by its path, yet it is read once.
  const Report report = Analyze({dir_ / "d", first});
  ASSERT_EQ(report.json["entities"].size(), 2u);
  EXPECT_EQ(report.json["inf"]["best"]["id"], "Y-M-D");
  // Two distinct files give a count of 4, twice the number of files.
  EXPECT_EQ(report.json["inf"]["best"]["count"], 4);
  EXPECT_EQ(report.json["entities"][0]["filepath"], first);
}

// Year folders holding month folders: the files now get their dates.
TEST_F(ImportAnalysisTaskTest, YearMonthFoldersDateTheirFiles) {
  for (const char* month : {"03", "04"}) {
    fs::create_directories(dir_ / ("diary/2017/" + std::string(month)));
    for (const char* name : {"/morning.json", "/evening.json"}) {
      dir_.WriteFile("diary/2017/" + std::string(month) + name,
                     "[" + Entry(std::string(month) + name) + "]");
    }
  }
  const Report report = Analyze({dir_ / "diary"});
  const ValueTree& inf = report.json["inf"];
  // No file name holds a date, so the year and month folders give the pattern.
  EXPECT_EQ(inf["best"]["id"], "FOLDER_Y_M");
  EXPECT_EQ(inf["best"]["regexSource"], "(segment-pair: YYYY)/(segment-pair: MM)");
  EXPECT_EQ(inf["best"]["examples"], ValueTree({"2017/03", "2017/04"}));
  const ValueTree& entities = report.json["entities"];
  ASSERT_EQ(entities.size(), 4u);
  EXPECT_EQ(entities[3]["filepath"], dir_ / "diary/2017/04/morning.json");
  // The folders give only year and month, so the day is 0.
  EXPECT_EQ(
      entities[3]["articles"][0]["date"],
      ValueTree(
          {{"year", 2017}, {"month", 4}, {"day", 0}, {"hour", 0}, {"minute", 0}, {"second", 0}}));
}

TEST_F(ImportAnalysisTaskTest, BadFilesGiveNoEntitiesAndNoCrash) {
  fs::create_directory(dir_ / "bad");
  dir_.WriteFile("bad/empty.json", "");
  // Bytes that are not JSON at all, next to an empty file, a cut-off array, a 100000-deep nesting
  // and a lone number.
  dir_.WriteFile("bad/binary.json", std::string("\x00\xff[\x01\x02]\x7f", 7));
  dir_.WriteFile("bad/truncated.json", R"([{"guid":"a")");
  dir_.WriteFile("bad/deep.json", std::string(100000, '[') + std::string(100000, ']'));
  dir_.WriteFile("bad/scalar.json", "42");
  // None of these files gives entries and their names follow no date pattern; the missing path
  // must not make the run fail.
  const Report report = Analyze({dir_ / "bad", dir_ / "missing.json"});
  EXPECT_EQ(report.error, 0);
  EXPECT_EQ(report.json["inf"]["reason"], "no dominant pattern");
  EXPECT_EQ(report.json["entities"], ValueTree::array());

  // With "md" as the only extension nothing is accepted, which the report tells apart as "no
  // files".
  const Report nothing = Analyze({dir_ / "missing.json", dir_ / "bad/empty.json"}, u"md");
  EXPECT_EQ(nothing.json["inf"],
            ValueTree::parse(R"({"ok":false,"reason":"no files","best":null})"));
  EXPECT_EQ(nothing.json["entities"], ValueTree::array());
}

TEST_F(ImportAnalysisTaskTest, MoreTextFilesThanJsonFilesGiveTheTextForm) {
  const Report report = Analyze({dir_.WriteFile("a.txt", "a"), dir_.WriteFile("b.txt", "b"),
                                 dir_.WriteFile("c.json", "[" + Entry("c") + "]")});
  EXPECT_EQ(report.error, 0);
  // Two text files against one JSON file select the text form, which lists only the text files.
  EXPECT_EQ(report.json["type"], "text");
  ASSERT_EQ(report.json["entities"].size(), 2u);
  EXPECT_EQ(report.json["entities"][1]["filepath"], dir_ / "b.txt");
  // One of each: the JSON form, with the one JSON file.
  const Report tie = Analyze({dir_ / "a.txt", dir_ / "c.json"});
  ASSERT_EQ(tie.json["entities"].size(), 1u);
  EXPECT_EQ(tie.json["entities"][0]["filepath"], dir_ / "c.json");
}

TEST_F(ImportAnalysisTaskTest, ExitDuringALargeParseLeavesNoTask) {
  std::string json = "[";
  const std::string entry = Entry("entry", "2020-01-01") + ",";
  while (json.size() < (64u << 20)) json += entry;
  json += "{}]";
  const std::string path = dir_.WriteFile("large.json", json);
  json.clear();
  ASSERT_TRUE(core_.BeginImportAnalysis(Request({path}, u"json")));
  ASSERT_TRUE(WaitUntil([&] { return core_.GetRunningTaskCount() == 1; }));
  // Exits while the task runs; the task must leave the manager without a result to pop.
  core_.ExitImportAnalysis();
  EXPECT_TRUE(WaitUntil([&] { return core_.GetTaskCount() == 0; }));
  TaskResult result;
  EXPECT_FALSE(core_.PopTaskResult(result));
}

// Run on the test's thread with a stop test the test answers.
TEST_F(ImportAnalysisTaskTest, StopOrFailureLeavesNoReport) {
  fs::create_directory(dir_ / "d");
  for (const char* name : {"d/20200101.json", "d/20200102.json"}) {
    dir_.WriteFile(
        name,
        R"([{"images":[{"guid":"i","extension":"png"}],"property":[{"name":"n","numbers":[1,2]}]}])");
  }
  const ImportAnalysisRequest request = Request({dir_ / "d"}, u"json");

  // The whole run with a stop test that never holds: the count of its
  // questions, then a stop at each of them in turn.
  int questions = 0;
  {
    ImportAnalysisTask task(request);
    // The comma operator counts the question and then answers false, so this run is never stopped.
    testing::ForwardingCore core(core_, [&] { return ++questions, false; });
    task.Run(&core);
    EXPECT_FALSE(task.TakeResult().empty());
  }
  // More than 10 questions make sure the stop is tried at several points of the run.
  ASSERT_GT(questions, 10);
  for (int stop_at = 1; stop_at <= questions; ++stop_at) {
    ImportAnalysisTask task(request);
    int asked = 0;
    // Answers true from the stop_at-th question on, so every place that asks is tried once as the
    // first stop.
    testing::ForwardingCore core(core_, [&] { return ++asked >= stop_at; });
    task.Run(&core);
    EXPECT_TRUE(task.TakeResult().empty()) << stop_at;
    // A stop is no error: the report is empty and the status stays 0.
    EXPECT_EQ(task.status(), 0);
  }

  // A failure on the way: an empty report that the page can tell (30).
  ImportAnalysisTask failing(request);
  // The stop test throws, so the failure comes out of a call deep inside the run and must be
  // caught by Run.
  testing::ForwardingCore throwing(core_, []() -> bool { throw std::runtime_error("broken"); });
  failing.Run(&throwing);
  TaskResult result;
  EXPECT_TRUE(failing.FillResult(result));
  EXPECT_TRUE(result.jsonText.empty());
  // Status 30 lets the page tell this failure from a stop, whose status is 0.
  EXPECT_EQ(failing.status(), 30);
}

}  // namespace
}  // namespace quorvane
