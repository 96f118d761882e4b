// The text form of the import analysis through a real AppCore: diaries
// written here in several encodings (iconv makes all but UTF-8), analysed by
// the task on its worker, and the report parsed back with nlohmann.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/task_result.h"
#include "core/testing/forwarding_core.h"
#include "import/import_analysis_task.h"
#include "import/import_task_kinds.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Polls once a millisecond for up to 60000 tries, about a minute. It then asks once more, so a
// result arriving during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 60000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

class TextDiaryAnalysisTaskTest : public ::testing::Test {
 protected:
  // Registration must come before Analyze calls BeginImportAnalysis, so it happens once per test
  // here.
  TextDiaryAnalysisTaskTest() { RegisterImportTaskKinds(core_.task_factories()); }
  // The destructor body runs before members are destroyed, so the workers stop while core_ and the
  // temporary folder still exist.
  ~TextDiaryAnalysisTaskTest() override { core_.StopAllTasks(); }

  // Joins paths with ";" and puts none before the first: {"/t/a", "/t/b"} gives u"/t/a;/t/b". The
  // base date 2001-02-03 is what the "times" case reads back for an entry with only a time.
  static ImportAnalysisRequest Request(const std::vector<std::string>& paths,
                                       int line_limit = 100) {
    ImportAnalysisRequest request;
    for (const std::string& path : paths)
      request.paths += (request.paths.empty() ? u"" : u";") + Utf8ToWide(path);
    request.extensions = u"txt;json";
    request.year = 2001, request.month = 2, request.day = 3;
    request.single_file_limit = 102400, request.multi_file_limit = 30720,
    request.report_line_limit = line_limit;
    return request;
  }

  // Starts one analysis and waits for one finished task. Popping the result brings the count back
  // down, so the looping tests can wait for one again. A missing or empty result gives null json,
  // which the callers' is_object assertions reject.
  json Analyze(const std::vector<std::string>& paths, int line_limit = 100) {
    EXPECT_TRUE(core_.BeginImportAnalysis(Request(paths, line_limit)));
    EXPECT_TRUE(WaitUntil([&] { return core_.GetCompleteTaskCount() == 1; }));
    TaskResult result;
    if (!core_.PopTaskResult(result)) return nullptr;
    EXPECT_EQ(result.error, 0);
    if (result.jsonText.empty()) return nullptr;
    return json::parse(WideToUtf8(result.jsonText));
  }

  // `utf8` in `charset` through iconv (with `mark` bytes first).
  std::string WriteEncoded(const std::string& name, const std::string& utf8,
                           const std::string& charset, const std::string& mark = "") {
    // The target is created holding only the mark, and iconv's output is appended with ">>", so
    // the mark stands first. A non-zero exit throws and fails the test. The side file is removed
    // so the folder holds just the diary and the photo.
    const std::string source = dir_.WriteFile(name + ".utf8", utf8);
    const std::string target = dir_ / name;
    dir_.WriteFile(name, mark);
    if (RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) + " >> " +
                 ShellQuote(target)) != 0)
      throw std::runtime_error("iconv failed for " + charset);
    fs::remove(source);
    return target;
  }

  ScopedTempDir dir_;
  AppCore core_;
};

// The text report's fixed article members.
void ExpectFixedMembers(const json& article) {
  EXPECT_EQ(article["html"], nullptr);
  EXPECT_EQ(article["svg"], nullptr);
  EXPECT_EQ(article["images"], json::array());
  EXPECT_EQ(article["attaches"], json::array());
}

TEST_F(TextDiaryAnalysisTaskTest, BracketedDatesWithImageMentions) {
  fs::create_directory(dir_ / "d");
  const std::string diary = dir_.WriteFile(
      "d/diary.txt",
      "[2024/01/02] Trip\nwent to the sea [img:photo.jpg]\n\n[2024/01/03]\nrain [img:photo.jpg]\n");
  const std::string photo = dir_.WriteFile("d/photo.jpg", "jpeg");
  // The folder is picked. photo.jpg lies outside "txt;json", so only the diary becomes an entity.
  const json report = Analyze({dir_ / "d"});
  ASSERT_TRUE(report.is_object());

  EXPECT_EQ(report["type"], "text");
  EXPECT_EQ(report["inf"]["ok"], false);
  EXPECT_EQ(report["inf"]["best"], nullptr);

  const json& appears = report["appears"];
  // Form 13 matched "2024/01/02" and keeps only its separators "//" as the capture, with one
  // character on each side, "[" and "]". "date" repeats these six members, and "time" is -1
  // because no heading holds a time.
  EXPECT_EQ(appears["regexIndex"], 13);
  EXPECT_EQ(appears["regexCapture"], "//");
  EXPECT_EQ(appears["leftText"], "[");
  EXPECT_EQ(appears["rightText"], "]");
  EXPECT_EQ(appears["leftCount"], 1);
  EXPECT_EQ(appears["rightCount"], 1);
  EXPECT_EQ(appears["date"], (json{{"regexIndex", 13},
                                   {"regexCapture", "//"},
                                   {"leftCount", 1},
                                   {"rightCount", 1},
                                   {"leftText", "["},
                                   {"rightText", "]"}}));
  EXPECT_EQ(appears["time"]["regexIndex"], -1);
  EXPECT_EQ(report["attach"], (json{{"bestLeft", "[img:"}, {"bestRight", "]"}}));

  ASSERT_EQ(report["entities"].size(), 1u);
  const json& entity = report["entities"][0];
  EXPECT_EQ(entity["filepath"], diary);
  // Five newline-ended lines give six: the final newline leaves an empty last line.
  EXPECT_EQ(entity["lines"].size(), 6u);
  ASSERT_EQ(entity["articles"].size(), 2u);
  const json& first = entity["articles"][0];
  EXPECT_EQ(first["dateText"], "2024/01/02");
  EXPECT_EQ(first["timeText"], "");
  EXPECT_EQ(first["date"], (json{{"usedBaseDate", false},
                                 {"year", 2024},
                                 {"month", 1},
                                 {"day", 2},
                                 {"hour", nullptr},
                                 {"minute", nullptr},
                                 {"second", nullptr}}));
  EXPECT_EQ(first["lineStart"], 0);
  EXPECT_EQ(first["lineEnd"], 2);
  EXPECT_EQ(first["landmark"], 0);
  EXPECT_EQ(first["text"], " Trip\nwent to the sea [img:photo.jpg]\n");
  ExpectFixedMembers(first);
  ASSERT_EQ(first["inplaces"].size(), 1u);
  // The regex matches the whole mention and captures the file name, with its dot escaped.
  EXPECT_EQ(first["inplaces"][0], (json{{"fullpath", photo},
                                        {"folder", "photo.jpg"},
                                        {"filename", "photo.jpg"},
                                        {"extension", "jpg"},
                                        {"regex", "\\[img:(photo\\.jpg)\\]"},
                                        {"encode", photo}}));
  const json& second = entity["articles"][1];
  EXPECT_EQ(second["lineStart"], 3);
  EXPECT_EQ(second["lineEnd"], 5);
  EXPECT_EQ(second["text"], "rain [img:photo.jpg]\n");  // the heading line left nothing
  EXPECT_EQ(second["date"]["day"], 3);
}

// The same diary in every encoding the loader detects, picked as a folder
// with the image it mentions.
TEST_F(TextDiaryAnalysisTaskTest, JapaneseHeadingsInEveryEncoding) {
  // The UTF-16 cases get their byte-order mark ahead of iconv's output; CP932 has none.
  const std::string text =
      "■ 2024年1月2日（火）\n晴れ。[img:photo.jpg] 散歩した。\n\n■ 2024年1月3日（水）\n雨。\n";
  struct Case {
    const char* charset;
    std::string mark;
  } cases[] = {{"UTF-8", ""},
               {"UTF-8", "\xEF\xBB\xBF"},
               {"UTF-16LE", "\xFF\xFE"},
               {"UTF-16BE", "\xFE\xFF"},
               {"CP932", ""}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + (c.mark.empty() ? "" : " with mark"));
    // A fresh folder per case keeps each analysis to one diary.
    const std::string folder = "e" + std::to_string(n++);
    fs::create_directory(dir_ / folder);
    const std::string photo = dir_.WriteFile(folder + "/photo.jpg", "jpeg");
    WriteEncoded(folder + "/diary.txt", text, c.charset, c.mark);
    const json report = Analyze({dir_ / folder});
    ASSERT_TRUE(report.is_object());
    const json& appears = report["appears"];
    // From "2024年1月2日（火）" the capture drops the digits and the weekday, and the heading runs from
    // "■ " to the end of its line.
    EXPECT_EQ(appears["regexIndex"], 12);
    EXPECT_EQ(appears["regexCapture"], "年月日（）");
    EXPECT_EQ(appears["leftText"], "■ ");
    EXPECT_EQ(appears["rightText"], "\n");
    EXPECT_EQ(report["attach"], (json{{"bestLeft", "[img:"}, {"bestRight", "]"}}));
    const json& articles = report["entities"][0]["articles"];
    ASSERT_EQ(articles.size(), 2u);
    EXPECT_EQ(articles[0]["dateText"], "2024年1月2日（火）");
    EXPECT_EQ(articles[0]["text"], "晴れ。[img:photo.jpg] 散歩した。\n");
    EXPECT_EQ(articles[0]["lineStart"], 0);
    EXPECT_EQ(articles[0]["lineEnd"], 2);
    ASSERT_EQ(articles[0]["inplaces"].size(), 1u);
    EXPECT_EQ(articles[0]["inplaces"][0]["fullpath"], photo);
    EXPECT_EQ(articles[0]["inplaces"][0]["regex"], "\\[img:(photo\\.jpg)\\]");
    EXPECT_EQ(articles[1]["date"]["day"], 3);
    EXPECT_EQ(articles[1]["text"], "雨。\n");
    // Lines come back in UTF-8 whatever the file's encoding, so one expectation serves every case.
    EXPECT_EQ(report["entities"][0]["lines"][1], "晴れ。[img:photo.jpg] 散歩した。");
  }
}

TEST_F(TextDiaryAnalysisTaskTest, HeadingFormsAndTheirEntries) {
  struct Case {
    const char* name;
    std::string text;
    int regexIndex;
    std::string capture, left, right;
    std::vector<std::string> texts;  // of the articles
    std::vector<int> starts;         // their first lines
    std::string firstDate;           // year-month-day hh:mm of the first article
  } cases[] = {
      {"english",
       "Tuesday, January 2, 2024\nA long day.\nWednesday, January 3, 2024\nShort.\n",
       1,
       ",  , ",
       "\n",
       "\n",
       {"A long day.", "Short.\n"},
       {0, 2},
       "2024-1-2 null"},
      {"markdown",
       "-----\n## 2024-01-02\nfirst\n-----\n## 2024-01-03\nsecond\n",
       16,
       "--",
       "## ",
       "\n",
       // The rule line above each heading opens its entry.
       {"-----\nfirst", "-----\nsecond\n"},
       {0, 3},
       "2024-1-2 null"},
      {"times",
       "12:30\nlunch\n18:45\ndinner\n",
       0,
       ":",
       "\n",
       "\n",
       {"lunch", "dinner\n"},
       {0, 2},
       "2001-2-3 12:30"},
  };
  // Each case's last article ends in "\n", taken from the empty line that the final newline adds;
  // the others end before the next heading. With only a time, the times case takes the request's
  // base date.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json report = Analyze({dir_.WriteFile(std::string(c.name) + ".txt", c.text)});
    ASSERT_TRUE(report.is_object());
    const json& appears = report["appears"];
    EXPECT_EQ(appears["regexIndex"], c.regexIndex);
    EXPECT_EQ(appears["regexCapture"], c.capture);
    EXPECT_EQ(appears["leftText"], c.left);
    EXPECT_EQ(appears["rightText"], c.right);
    const json& articles = report["entities"][0]["articles"];
    ASSERT_EQ(articles.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(articles[i]["text"], c.texts[i]) << i;
      EXPECT_EQ(articles[i]["lineStart"], c.starts[i]) << i;
    }
    const json& date = articles[0]["date"];
    // dump() writes null as "null", and the minute appears only with an hour, so an untimed first
    // entry reads "2024-1-2 null".
    std::string shown =
        date["year"].dump() + "-" + date["month"].dump() + "-" + date["day"].dump() + " " +
        (date["hour"].is_null() ? "null" : date["hour"].dump() + ":" + date["minute"].dump());
    EXPECT_EQ(shown, c.firstDate);
  }
}

}  // namespace
}  // namespace quorvane
