// The five word analyses on a real encrypted diary, launched from JavaScript
// and popped there, with the real dictionary in a program folder laid out
// like the build's.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "analysis/testing/mecab_program_folder.h"
#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

using testing::CipherTextOf;
using testing::JsString;
using testing::MecabProgramFolder;

// Extends the diary fixture with a program folder that holds the dictionary; SetUp then defines
// script helpers and fills the diary with four rows that every test reads.
class WordAnalysisTaskScriptTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    // These script globals are shared by the tests: source is an entry for the created diary,
    // notOpen names a file never made, keys copies a result with sorted keys so its JSON text is
    // stable, and drain waits for idle, then pops every result into 'type:guid-or-tag:resultList'.
    Run("var mecab = " + JsString(program_.base()) + ";" +
        "var cipher = " + JsString(CipherTextOf(u"pass")) + ";" +
        "var source = {file: diary, cipher: cipher, userName: 'me'};"
        "var notOpen = {file: dir + 'never.db', cipher: '', userName: 'me'};"
        "var all = 'SELECT text FROM logs ORDER BY date;';"
        "function keys(r) { var o = {}; Object.keys(r).sort().forEach(function (k) {"
        " o[k] = r[k]; }); return o; }"
        "function drain() { App_TestWaitIdle(); var seen = [];"
        " for (var r; (r = App_PopTask());) seen.push(r.type + ':' + (r.guid || r.tag || '') +"
        " ':' + JSON.stringify(r.resultList)); return seen; }");
    // The diary must exist before rows go in, and both steps must succeed or the test stops here.
    ASSERT_EQ(Run("App_SQLCreate(diary, cipher, schema, true, 1000)"), "true");
    // Each row string splits at fixed offsets: '2024-01-01 #旅行 日本語と犬ab猫' gives date '2024-01-01
    // 10:00:00', guid 'g0' and text '#旅行 日本語と犬ab猫'; only the fourth row has no tag.
    ASSERT_EQ(Run("App_SQLExeStatement(diary, ["
                  " '2024-01-01 #旅行 日本語と犬ab猫', '2024-01-02 #旅行 日本語とみかん',"
                  " '2024-01-03 #旅行 日本語とみかん', '2024-01-04 みかんと猫'"
                  "].map(function (row, i) { return {statement:"
                  " 'INSERT INTO logs(date, guid, text) VALUES(?, ?, ?)',"
                  " data: [row.slice(0, 10) + ' 10:00:00', 'g' + i, row.slice(11)]}; }), true)"),
              "true");
  }

  // Its base path is what the scripts receive as mecab.
  MecabProgramFolder program_;
};

// A launch returns undefined at once and its result arrives only by popping; notOpen in the first
// case shows that an unopenable source beside a good one still gives error 0.
TEST_F(WordAnalysisTaskScriptTest, EachKindLaunchesAndPops) {
  struct Case {
    const char* launch;
    const char* result;
  };
  const Case cases[] = {
      {"App_BeginSearchAutoComplete([source, notOpen], mecab, 'み', all, 20, 20, false)",
       R"({"error":0,"filepath":"","loadAs":"","resultList":["みかん"],"tag":"","type":13})"},
      {"App_BeginSearchRelatedWords([source], mecab, '日本語', all, 'query', 20, 20, false)",
       // 旅行 of the tags is a noun here: related words read tags as text.
       R"({"error":0,"filepath":"","guid":"query","loadAs":"","resultList":["旅行","みかん"],)"
       R"("tag":"","type":14})"},
      {"App_BeginSearchTrendWords([source], all, 3, 10, 20, mecab, 'week', false)",
       R"({"error":0,"filepath":"","loadAs":"","resultList":[{"word":"#旅行","count":3},)"
       R"({"word":"日本語","count":3},{"word":"みかん","count":3}],"tag":"week","type":16})"},
      {"App_BeginSearchWordGraph('key', '犬', [source], 10, 100, 20, '', mecab, true)",
       R"({"error":0,"filepath":"","guid":"key","loadAs":"","resultList":[{"count":1,)"
       R"("wordList":[{"word":"猫","count":5}],"word":"犬"}],"tag":"","type":17})"},
      {"App_BeginSearchRecentTags('key', [source], 10, 10, 20, ' WHERE guid != \\'g3\\'', mecab,"
       " false)",
       R"({"error":0,"filepath":"","guid":"key","loadAs":"","resultList":["#旅行","日本語","みかん"],)"
       R"("tag":"","type":18})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.launch), "undefined") << c.launch;
    EXPECT_EQ(Json("keys(popTask())"), c.result) << c.launch;
  }
}

// One worker is busy on the trend task, so the others wait queued. Each exit call names a kind and
// a key, and the expectation shows that it removes only that kind's task with that key: graph 'b',
// recent tags 'a' and related words 'a' remain.
TEST_F(WordAnalysisTaskScriptTest, ExitByKeyLeavesOtherKeysAndKinds) {
  // One worker, kept busy, so that the next tasks wait in the queue.
  Run("App_SetThreadMax(1);"
      "App_BeginSearchTrendWords([source, source, source], all, 3, 10, 20, mecab, 'busy', false);"
      "App_BeginSearchWordGraph('a', '', [source], 10, 100, 20, '', mecab, false);"
      "App_BeginSearchWordGraph('b', '', [source], 10, 100, 20, '', mecab, false);"
      "App_BeginSearchRecentTags('a', [source], 10, 10, 20, '', mecab, false);"
      "App_BeginSearchRelatedWords([source], mecab, 'x', all, 'a', 20, 20, false);"
      "App_BeginSearchRelatedWords([source], mecab, 'x', all, 'b', 20, 20, false);"
      "App_ExitSearchWordGraph('a'); App_ExitSearchRelatedWords('b');");
  // split(':', 2).join(':') keeps only the type and the key, so the contents of the result lists
  // do not matter here.
  const std::string seen = Json("drain().map(function (s) { return s.split(':', 2).join(':'); })");
  EXPECT_EQ(seen, R"(["14:a","16:busy","17:b","18:a"])");
}

TEST_F(WordAnalysisTaskScriptTest, ANewerRequestReplacesTheOlder) {
  // Run as quickly as possible one after the other: whether the older one
  // is queued, running or done, only the newer one hands over a result.
  Run("App_BeginSearchAutoComplete([source, source, source], mecab, 'み', all, 20, 20, false);"
      "App_BeginSearchAutoComplete([source], mecab, 'に', all, 20, 20, false);"
      "App_BeginSearchTrendWords([source, source, source], all, 3, 10, 20, mecab, 'old', false);"
      "App_BeginSearchTrendWords([source], all, 30, 10, 20, mecab, 'new', false);"
      "App_BeginSearchWordGraph('k', '', [source, source], 10, 100, 20, '', mecab, false);"
      "App_BeginSearchWordGraph('k', '猫', [source], 10, 100, 20, '', mecab, false);"
      "App_BeginSearchRecentTags('k', [source, source], 10, 10, 20, '', mecab, false);"
      "App_BeginSearchRecentTags('k', [source], 0, 0, 20, '', mecab, false);");
  // The entries are sorted because pop order is not what is tested; each entry carries the newer
  // call's arguments, such as 'に' completing to 日本語 and 猫 as the graph's centre word.
  EXPECT_EQ(Json("drain().sort()"),
            R"(["13::[\"日本語\"]","16:new:[]",)"
            // みかん stands 12 bytes before the centre word: outside the window.
            R"("17:k:[{\"count\":1,\"wordList\":[{\"word\":\"犬\",\"count\":5}],)"
            R"(\"word\":\"猫\"}]","18:k:[]"])");
}

// An older request that is surely running: many passes over the diary, each
// loading the dictionary, cancelled between them by the newer request.
TEST_F(WordAnalysisTaskScriptTest, ANewerRequestCancelsARunningOne) {
  // A single worker and 500 passes over the diary keep the old task running long enough to be
  // cancelled.
  Run("App_SetThreadMax(1);"
      "var many = []; for (var i = 0; i < 500; i++) many.push(source);"
      "App_BeginSearchTrendWords(many, all, 3, 10, 20, mecab, 'old', false);");
  // Waits up to about two seconds, 1 ms at a time, for the worker to pick up the task.
  for (int i = 0; i < 2000 && core().GetRunningTaskCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stops here if the task never started, so the newer request always meets a running task.
  ASSERT_EQ(core().GetRunningTaskCount(), 1);
  Run("App_BeginSearchTrendWords([source], all, 3, 10, 20, mecab, 'new', false);");
  EXPECT_EQ(Json("drain().map(function (s) { return s.split(':', 2).join(':'); })"),
            R"(["16:new"])");
}

// Each call has a bad argument, such as a missing or non-bool last argument, an empty or non-array
// source list, a source without userName, a non-whole count or a null word. Like a good launch,
// each returns undefined.
TEST_F(WordAnalysisTaskScriptTest, BadCallsLaunchNothing) {
  for (const char* call : {
           "App_BeginSearchAutoComplete([source], mecab, 'み', all, 20, 20)",
           "App_BeginSearchAutoComplete([source], mecab, 'み', all, 20, 20, 1)",
           "App_BeginSearchAutoComplete([], mecab, 'み', all, 20, 20, false)",
           "App_BeginSearchRelatedWords([source], mecab, 'x', all, 5, 20, 20, false)",
           "App_BeginSearchRelatedWords([{file: diary, cipher: ''}], mecab, 'x', all, 'q', 20, 20,"
           " false)",
           "App_BeginSearchTrendWords([source], all, 3.5, 10, 20, mecab, 'w', false)",
           "App_BeginSearchTrendWords(source, all, 3, 10, 20, mecab, 'w', false)",
           "App_BeginSearchWordGraph('k', '', [source], 10, 100, 20, '', mecab)",
           "App_BeginSearchWordGraph('k', null, [source], 10, 100, 20, '', mecab, false)",
           "App_BeginSearchRecentTags('k', [source], 10, 10, 20, '', mecab, 'no')",
           "App_BeginSearchRecentTags('k', [5, {file: 1, cipher: '', userName: 'me'}], 10, 10, 20,"
           " '', mecab, false)",
       }) {
    EXPECT_EQ(Run(call), "undefined") << call;
  }
  // The task count and an empty pop are what show that none of these calls queued anything.
  EXPECT_EQ(Run("App_TestWaitIdle(); App_GetTaskCount()"), "0");
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

}  // namespace
}  // namespace quorvane
