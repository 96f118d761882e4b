// Task results from real JavaScript: tasks started from script, polled with
// the counts and popped with App_PopTask in each result shape; a day's
// entries from a real diary handed over in slices; an image in pieces.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "bridge/preset_tasks_for_test.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/article_task_kinds.h"
#include "core/attachment_task_kinds.h"
#include "core/database_connection.h"
#include "core/testing/temp_diary.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using testing_presets::LaunchKind;
using testing_presets::Preset;
using testing_presets::PresetTable;
using testing_presets::SteppingClock;
using testing_presets::WaitUntil;

// Starts a preset kind. Argument 0 is the type number that picks the preset, and argument 1 is a
// string the cases make distinct ('key0', 'key1', ...). The page gets the bool that LaunchKind
// returns.
PageValue BeginPreset(AppCall& call) { return PageValue::Bool(LaunchKind(*call.core, call.Int(0), call.String(1))); }

// The day and the path come from script. second_text, load_as and tag are fixed, and the day test
// checks that loadAs 'as-list' and tag 'day-tag' come back on the popped result.
PageValue BeginLoadLog(AppCall& call) {
  LoadLogRequest request;
  request.year = call.Int(0);
  request.month = call.Int(1);
  request.day = call.Int(2);
  request.path = call.String(3);
  request.second_text = u"second";
  request.load_as = u"as-list";
  request.tag = u"day-tag";
  return PageValue::Bool(call.core->BeginLoadLog(std::move(request)));
}

// The user name is fixed to 'me', which the image test expects on every piece.
PageValue BeginLoadImage(AppCall& call) {
  LoadImageRequest request;
  request.path = call.String(0);
  request.guid = call.String(1);
  request.user_name = u"me";
  return PageValue::Bool(call.core->BeginLoadImage(std::move(request)));
}

// Test-only names, installed next to the real tables; all three answer false on a bad call. "is"
// reads Int(0) then String(1), "iiis" reads three ints and a path, and "ss" reads two strings.
constexpr AppFunctionEntry kTestRows[] = {
    Launcher("App_TestBegin", "is", BadCall::kFalse, &BeginPreset),
    Launcher("App_TestBeginLoadLog", "iiis", BadCall::kFalse, &BeginLoadLog),
    Launcher("App_TestBeginLoadImage", "ss", BadCall::kFalse, &BeginLoadImage),
};

// Dumps the text as a JSON string literal, quotes and escapes included, so a path can be pasted
// into script code as it is.
std::string Js(const std::string& text) { return nlohmann::json(text).dump(); }

// The engine's collector, uninstrumented under ThreadSanitizer, can stall for
// ever there while it suspends threads to scan their stacks; the longer a
// script allocates, the likelier. The threaded build hands over a smaller day:
// the slicing and the counts between slices are the same.
#if defined(__SANITIZE_THREAD__)
constexpr int kDayEntries = 500;
constexpr std::uint64_t kReadsPerStep = 4;
#else
// The day test expects more than 100 null pops with either pair of values, so a change to one
// needs checking against that bound.
constexpr int kDayEntries = 5000;
constexpr std::uint64_t kReadsPerStep = 40;
#endif

// Each test gets a fresh handler with its own core, installed with the test rows into its own
// context. The presets table is registered first, so cases can fill it later. Members are
// destroyed in reverse order, so presets_ and dir_ outlive the handler and context that use them.
class TaskResultsScriptTest : public ::testing::Test {
 protected:
  TaskResultsScriptTest() : handler_(std::make_shared<AppV8Handler>(nullptr)) {
    testing_presets::RegisterPresetKinds(handler_->core(), &presets_);
    InstallAppV8Handler(context_.get(), handler_);
    InstallExtraRows(context_.get(), handler_, kTestRows);
  }
  // Stops the core's tasks while presets_ and the temp diary still exist.
  ~TaskResultsScriptTest() override { handler_->core().StopAllTasks(); }

  // Gives the script result in text form, so checks compare against strings such as "true", "null"
  // or "0".
  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string EvalJson(const std::string& code) { return context_.EvaluateJson(code); }

  // Polls from script, as the page does, until `count` results wait.
  bool WaitForCompleted(int count) {
    // Compares the count's text, so this waits for exactly `count` results, not at least that
    // many.
    return WaitUntil([&] { return Eval("App_GetCompleteTaskCount()") == std::to_string(count); });
  }

  // A real diary open in the context's core, with the entry and attachment kinds.
  std::u16string OpenDiary(const std::vector<std::string>& inserts) {
    // Registers the entry and attachment task kinds on the factories before the diary is created,
    // so its load tasks can be started.
    RegisterArticleTaskKinds(handler_->core().task_factories());
    RegisterAttachmentTaskKinds(handler_->core().task_factories());
    const std::u16string path = Utf8ToWide(dir_ / "diary.db");
    std::vector<SqlStatementObject> statements = testing::DiarySchemaStatements();
    for (const std::string& insert : inserts) statements.push_back({insert, {}});
    // EXPECT rather than ASSERT: a failed create is reported, but the test still goes on with the
    // path.
    EXPECT_TRUE(SQLCreate(handler_->core(), path, u"", statements, true, 1000));
    return path;
  }

  // `count` entries on 2024-05-01 with guids g00000..., one on the day before.
  static std::string DayOfEntries(int count) {
    // The recursive CTE counts i from 0 to count − 1, and each time is i seconds after midnight.
    // Entry 1234 is at 1234 / 3600 = 0 hours, (1234 / 60) % 60 = 20 minutes and 1234 % 60 = 34
    // seconds, with guid g01234. The extra row on 2024-04-30 gives a second day with one entry.
    return "INSERT INTO logs(date, guid, text, html) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
           "FROM n WHERE i < " +
           std::to_string(count - 1) +
           ") SELECT printf('2024-05-01 %02d:%02d:%02d', i / 3600, (i / 60) % 60, i % 60), printf('g%05d', i), "
           "'plain ' || i, '<p>' || i || '</p>' FROM n UNION ALL SELECT '2024-04-30 10:00:00', 'before', '', ''";
  }

  // The guids of r.json in order: "ok" when they are g00000 to g(count-1).
  std::string CheckDayGuids(int count) {
    // Reads the global r left by the last pop. It returns 'length n' or 'at i' at the first
    // mismatch, so a failure tells where the order broke.
    return Eval("(function () { var j = r.json; if (j.length !== " + std::to_string(count) +
                ") return 'length ' + j.length; for (var i = 0; i < j.length; ++i) {"
                " if (j[i].guid !== 'g' + String(i).padStart(5, '0')) return 'at ' + i; } return 'ok'; })()");
  }

  PresetTable presets_;
  ScopedTempDir dir_;
  JscTestContext context_;
  std::shared_ptr<AppV8Handler> handler_;
};

// With nothing queued, a pop gives null even with extra arguments, both counts are zero, and clear
// returns undefined.
TEST_F(TaskResultsScriptTest, NothingCompletedPopsNull) {
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
  EXPECT_EQ(Eval("App_PopTask(1, 'ignored') === null"), "true");
  EXPECT_EQ(Eval("App_IsTaskComplete()"), "true");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
  EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "0");
  EXPECT_EQ(Eval("App_ClearResult() === undefined"), "true");
}

TEST_F(TaskResultsScriptTest, EachKindPopsItsShape) {
  const ValueTree json = ValueTree::parse(R"({"a": [1, 2.5, "x", null], "b": {"c": true}})");
  // type picks the preset, status is passed as the preset's status, fill sets result fields, and
  // expected is the exact JSON text of the pop, key order included.
  struct Case {
    std::int32_t type;
    std::int32_t status;
    std::function<void(TaskResult&)> fill;
    const char* expected;
  } cases[] = {
      {2, 29, [](TaskResult& r) { r.filepath = u"d.db"; r.tag = u"w"; },
       R"({"type":2,"filepath":"d.db","loadAs":"","tag":"w","error":29})"},
      {3, 0, [](TaskResult& r) { r.filepath = u"d.db"; },
       R"({"type":3,"filepath":"d.db","loadAs":"","tag":"","error":0})"},
      {4, 0, [](TaskResult& r) { r.filepath = u"a.txt"; r.tag = u"t"; r.text = u"日記\n"; },
       R"({"type":4,"filepath":"a.txt","loadAs":"","tag":"t","error":0,"text":"日記\n"})"},
      {4, 0,
       [&](TaskResult& r) {
         r.filepath = u"a.json";
         r.hasJson = true;
         r.json = std::make_shared<const ValueTree>(json);
       },
       R"({"type":4,"filepath":"a.json","loadAs":"","tag":"","error":0,"json":{"a":[1,2.5,"x",null],"b":{"c":true}}})"},
      {5, 2,
       [&](TaskResult& r) {
         r.filepath = u"d.db";
         r.loadAs = u"as";
         r.tag = u"t";
         r.year = 2024;
         r.month = 5;
         r.day = 1;
         r.hasJson = true;  // not handed over: the load failed
         r.json = std::make_shared<const ValueTree>(ValueTree::array());
       },
       R"({"type":5,"filepath":"d.db","loadAs":"as","tag":"t","error":2,"year":2024,"month":5,"day":1})"},
      {5, 0,
       [](TaskResult& r) {
         r.filepath = u"d.db";
         r.year = 2024;
         r.month = 5;
         r.day = 2;
         r.hasJson = true;
         r.json = std::make_shared<const ValueTree>(ValueTree::parse(R"([{"guid": "only"}])"));
       },
       R"({"type":5,"filepath":"d.db","loadAs":"","tag":"","error":0,"year":2024,"month":5,"day":2,)"
       R"("json":[{"guid":"only"}]})"},
      {5, 0, [](TaskResult& r) { r.hasJson = true; r.json = std::make_shared<const ValueTree>(ValueTree::object()); },
       R"({"type":5,"filepath":"","loadAs":"","tag":"","error":0,"year":0,"month":0,"day":0,"json":[]})"},
      {6, 2, [](TaskResult& r) { r.filepath = u"d.db"; r.guid = u"g"; r.userName = u"u"; r.imageType = u"png"; },
       R"({"type":6,"filepath":"d.db","loadAs":"","tag":"","error":2,"guid":"g","userName":"u"})"},
      {6, 0,
       [](TaskResult& r) {
         r.guid = u"g";
         r.imageType = u"png";
         r.base64 = "QUJD";
         r.base64Size = (std::int64_t{1} << 32) + 4;
         r.base64Position = 4;
       },
       R"({"type":6,"filepath":"","loadAs":"","tag":"","error":0,"guid":"g","userName":"","imageType":"png",)"
       R"("base64":"QUJD","base64Size":4,"base64Position":4})"},
      {8, 0, [](TaskResult& r) { r.filepath = u"d.db"; r.tag = u"del"; },
       R"({"type":8,"filepath":"d.db","loadAs":"","tag":"del","error":0})"},
      {9, 7,
       [](TaskResult& r) {
         r.searchResult = {{"2024-05-01", "g1", "me"}, {"2024-05-02", "g2", "日記"}};
         r.rowCount = 2;
         r.elapsedTime = 15;
       },
       R"({"type":9,"filepath":"","loadAs":"","tag":"","error":0,"searchResult":[{"date":"2024-05-01","guid":"g1",)"
       R"("userName":"me"},{"date":"2024-05-02","guid":"g2","userName":"日記"}],"rowCount":2,"elapsedTime":15})"},
      {10, 3, [](TaskResult&) {},
       R"({"type":10,"filepath":"","loadAs":"","tag":"","error":3,"searchResult":[],"rowCount":0,"elapsedTime":0})"},
      {11, 5, [&](TaskResult& r) { r.json = std::make_shared<const ValueTree>(json); },
       R"({"type":11,"filepath":"","loadAs":"","tag":"","error":0,"json":{"a":[1,2.5,"x",null],"b":{"c":true}}})"},
      {11, 0, [](TaskResult&) {}, R"({"type":11,"filepath":"","loadAs":"","tag":"","error":0,"json":null})"},
      {12, 0, [](TaskResult& r) { r.text = u"not shown"; },
       R"({"type":0,"filepath":"","loadAs":"","tag":"","error":0})"},
      {13, 0, [](TaskResult& r) { r.resultWords = {u"日記", u"日曜"}; },
       R"({"type":13,"filepath":"","loadAs":"","tag":"","error":0,"resultList":["日記","日曜"]})"},
      {14, 0, [](TaskResult& r) { r.resultWords = {u"w"}; r.guid = u"query"; },
       R"({"type":14,"filepath":"","loadAs":"","tag":"","error":0,"resultList":["w"],"guid":"query"})"},
      {15, 14, [](TaskResult& r) { r.json = std::make_shared<const ValueTree>(ValueTree::parse("[1]")); },
       R"({"type":15,"filepath":"","loadAs":"","tag":"","error":14,"json":[1]})"},
      {16, 9,
       [](TaskResult& r) {
         r.tag = u"trend";
         r.wordCounts = {{u"a", 3}, {u"b", (std::uint64_t{1} << 32) + 1}};
       },
       R"({"type":16,"filepath":"","loadAs":"","tag":"trend","error":0,)"
       R"("resultList":[{"word":"a","count":3},{"word":"b","count":1}]})"},
      {17, 0,
       [](TaskResult& r) {
         r.guid = u"key";
         r.graphNodes = {{u"n", 2, {{u"l1", 1}, {u"l2", 5}}}, {u"m", 0, {}}};
       },
       R"({"type":17,"filepath":"","loadAs":"","tag":"","error":0,"guid":"key","resultList":[)"
       R"({"count":2,"wordList":[{"word":"l1","count":1},{"word":"l2","count":5}],"word":"n"},)"
       R"({"count":0,"wordList":[],"word":"m"}]})"},
      {18, 0, [](TaskResult& r) { r.guid = u"key"; r.resultTexts = {u"#tag"}; },
       R"({"type":18,"filepath":"","loadAs":"","tag":"","error":0,"guid":"key","resultList":["#tag"]})"},
      {19, 2, [](TaskResult& r) { r.jsonText = u"{\"users\":[]}"; },
       R"({"type":19,"filepath":"","loadAs":"","tag":"","error":2,"jsonText":"{\"users\":[]}"})"},
      {20, 0, [](TaskResult& r) { r.jsonText = u"[]"; },
       R"({"type":20,"filepath":"","loadAs":"","tag":"","error":0,"jsonText":"[]"})"},
      {21, 0, [](TaskResult& r) { r.text = u"line 1line 2"; },
       R"({"type":21,"filepath":"","loadAs":"","tag":"","error":0,"text":"line 1line 2"})"},
      {22, 5, [](TaskResult&) {}, R"({"type":22,"filepath":"","loadAs":"","tag":"","error":5})"},
      {23, 0, [](TaskResult& r) { r.text = u"done"; },
       R"({"type":23,"filepath":"","loadAs":"","tag":"","error":0,"text":"done"})"},
      {24, 0,
       [](TaskResult& r) {
         r.filepath = u"d.db";
         r.date = u"2024-05-01";
         r.guid = u"g";
         r.color = u"#fff";
         r.text = u"found";
         r.userName = u"me";
         r.future = true;
         r.popupGuid = u"p";
       },
       R"({"type":24,"filepath":"d.db","loadAs":"","tag":"","error":0,"date":"2024-05-01","guid":"g",)"
       R"("color":"#fff","text":"found","userName":"me","future":true,"popupGuid":"p"})"},
      {26, 4,
       [](TaskResult& r) {
         r.guid = u"g";
         r.userName = u"me";
         r.popupGuid = u"key";
         r.resultTexts = {u"仕事", u"旅行"};
       },
       R"({"type":26,"filepath":"","loadAs":"","tag":"","error":0,"guid":"g","userName":"me","popupGuid":"key",)"
       R"("resultList":["仕事","旅行"]})"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The preset is replaced before each start, so each case runs with its own status and fill.
    presets_[c.type] = Preset{.status = c.status, .fill = c.fill};
    ASSERT_EQ(Eval("App_TestBegin(" + std::to_string(c.type) + ", 'key" + std::to_string(n++) + "')"), "true");
    ASSERT_TRUE(WaitForCompleted(1));
    // Between completion and pop the result counts as one task. After the pop the count is zero
    // and a second pop is null, so no case leaves a hand-over behind.
    EXPECT_EQ(Eval("App_IsTaskComplete()"), "false");
    EXPECT_EQ(Eval("App_GetTaskCount()"), "1");
    EXPECT_EQ(EvalJson("App_PopTask()"), c.expected);
    EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
    EXPECT_EQ(Eval("App_PopTask() === null"), "true");
  }
}

// The stepping clock is installed on the hand-over, so where a slice ends depends on clock reads
// counted by the test rather than on machine speed.
TEST_F(TaskResultsScriptTest, ADayOfFiveThousandEntriesComesInSlices) {
  const std::u16string diary = OpenDiary({DayOfEntries(kDayEntries)});
  SteppingClock clock(kReadsPerStep);
  handler_->load_log_handover().SetClock(&clock);
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 5, 1, " + Js(WideToUtf8(diary)) + ")"), "true");
  ASSERT_TRUE(WaitForCompleted(1));

  int pops = 0;
  // Each pop's value is kept in the global r, so the checks after the loop read the finished
  // object. The loop ends at the first pop that is not null.
  while (Eval("(globalThis.r = App_PopTask()) === null") == "true") {
    ++pops;
    ASSERT_LT(pops, 1000);
    // While the copy goes on, the hand-over counts as a task of its own.
    EXPECT_EQ(Eval("App_GetTaskCount()"), "1");
    EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "1");
    EXPECT_EQ(Eval("App_IsTaskComplete()"), "false");
    // This stays 0 because the core's result was popped by the first pop; only the pending
    // hand-over keeps the other counts at 1.
    EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), "0");
  }
  // Each slice stops once the counter moved: a few dozen entries each.
  EXPECT_GT(pops, 100);
  // The common five and the date keys come first. The hand-over appends json last.
  EXPECT_EQ(Eval("Object.keys(r).join()"), "type,filepath,loadAs,tag,error,year,month,day,json");
  EXPECT_EQ(EvalJson("[r.type, r.loadAs, r.tag, r.error, r.year, r.month, r.day]"),
            R"([5,"as-list","day-tag",0,2024,5,1])");
  EXPECT_EQ(Eval("r.filepath"), WideToUtf8(diary));
  EXPECT_EQ(CheckDayGuids(kDayEntries), "ok");
  // 1234 % length picks entry 1234 in the 5000-entry day and entry 234 in the 500-entry day. For
  // entry 234, 234 / 60 = 3 and 234 % 60 = 54 give 00:03:54.
  EXPECT_EQ(EvalJson("r.json[1234 % r.json.length]"),
            kDayEntries == 5000 ? R"({"_plainText":"plain 1234","category":[],"color":"","date":"2024-05-01 00:20:34",)"
                                  R"("guid":"g01234","modified":"","text":"<p>1234</p>"})"
                                : R"({"_plainText":"plain 234","category":[],"color":"","date":"2024-05-01 00:03:54",)"
                                  R"("guid":"g00234","modified":"","text":"<p>234</p>"})");
  // Once the last slice is popped, nothing counts and the next pop is null.
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
  EXPECT_EQ(Eval("App_IsTaskComplete()"), "true");
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
}

// No clock is set, so slice ends follow the system clock. The cap of 100000 null pops only stops a
// hand-over that never ends.
TEST_F(TaskResultsScriptTest, TheSystemClockAlsoFinishesTheDay) {
  const std::u16string diary = OpenDiary({DayOfEntries(kDayEntries)});
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 5, 1, " + Js(WideToUtf8(diary)) + ")"), "true");
  ASSERT_TRUE(WaitForCompleted(1));
  int pops = 0;
  while (Eval("(globalThis.r = App_PopTask()) === null") == "true") ASSERT_LT(++pops, 100000);
  EXPECT_EQ(CheckDayGuids(kDayEntries), "ok");
}

TEST_F(TaskResultsScriptTest, ClearingOrCancellingAHandOverDropsIt) {
  const std::u16string diary = OpenDiary({DayOfEntries(300)});
  const std::string path = Js(WideToUtf8(diary));
  SteppingClock clock(10);
  handler_->load_log_handover().SetClock(&clock);
  presets_[kTaskTypeDeleteImport] = Preset{.status = 0, .fill = [](TaskResult& r) { r.text = u"next"; }};

  // App_ClearResult: the next pop takes the next completed task.
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 5, 1, " + path + ")"), "true");
  ASSERT_TRUE(WaitForCompleted(1));
  ASSERT_EQ(Eval("App_TestBegin(22, '')"), "true");
  ASSERT_TRUE(WaitForCompleted(2));
  // The first null pop starts the hand-over and the second continues it. The other finished task
  // is still queued, so the count is 2: one queued result plus the hand-over.
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "2");
  // Extra arguments are accepted. The reset drops the half-built day, so the count falls to the
  // one queued result, and the next pop returns it.
  EXPECT_EQ(Eval("App_ClearResult(1, 2)"), "undefined");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "1");
  EXPECT_EQ(Eval("App_PopTask().type"), "22");
  EXPECT_EQ(Eval("App_IsTaskComplete()"), "true");

  // App_CancelLoadLog of another day or database leaves the hand-over alone.
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 5, 1, " + path + ")"), "true");
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
  // A different day, then a different path: IsFor fails both times, so each cancel goes to the
  // core and the hand-over stays the one counted task.
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 2, " + path + ")"), "undefined");
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 1, 'other.db')"), "undefined");
  // Bad calls do nothing.
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 1)"), "undefined");
  EXPECT_EQ(Eval("App_CancelLoadLog('2024', 5, 1, " + path + ")"), "undefined");
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 1.5, " + path + ")"), "undefined");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "1");
  // The same day and database drops it.
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 1, " + path + ")"), "undefined");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
  EXPECT_EQ(Eval("App_PopTask() === null"), "true");
}

// Both loads finish before the cancel, so no hand-over is pending and the cancel reaches the core.
// The core drops the finished May 1 result, leaving the April 30 result with its single entry.
TEST_F(TaskResultsScriptTest, CancelLoadLogReachesTheCoreWhenNoHandOverMatches) {
  const std::u16string diary = OpenDiary({DayOfEntries(3)});
  const std::string path = Js(WideToUtf8(diary));
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 5, 1, " + path + ")"), "true");
  ASSERT_EQ(Eval("App_TestBeginLoadLog(2024, 4, 30, " + path + ")"), "true");
  ASSERT_TRUE(WaitForCompleted(2));
  EXPECT_EQ(Eval("App_CancelLoadLog(2024, 5, 1, " + path + ")"), "undefined");
  EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), "1");
  EXPECT_EQ(EvalJson("(function () { var r = App_PopTask(); return [r.day, r.json.length]; })()"), "[30,1]");
}

TEST_F(TaskResultsScriptTest, AnImageComesInPiecesOf1024Characters) {
  std::string bytes;
  // 1875 bytes of a fixed pattern. 1875 is a multiple of 3, so base64 gives exactly 1875 / 3 × 4 =
  // 2500 characters with no padding.
  for (int i = 0; i < 1875; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  std::string hex;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  const std::u16string diary = OpenDiary(
      {"INSERT INTO files(guid, type, size, hash, referred, blob) VALUES('img', 'png', 1875, 'h', 1, X'" + hex + "')"});
  const std::string source = dir_.WriteFile("image.bin", bytes);
  std::string expected;
  // The expected text comes from the system base64 tool run on the same bytes, with -w0 so there
  // are no line breaks. If the tool cannot run, expected stays empty and the size check fails.
  if (FILE* pipe = popen(("base64 -w0 " + ShellQuote(source)).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) expected.append(buffer, got);
    pclose(pipe);
  }
  ASSERT_EQ(expected.size(), 2500u);

  ASSERT_EQ(Eval("App_TestBeginLoadImage(" + Js(WideToUtf8(diary)) + ", 'img')"), "true");
  ASSERT_TRUE(WaitForCompleted(1));
  // Three pops cover 2500 characters in pieces of at most 1024, ending at 1024, 2048 and 2500.
  // Between pieces, App_GetPopTaskType reports 6 and the count stays 1. Any mismatch breaks out
  // early and leaves fewer positions to join.
  EXPECT_EQ(Eval("var text = ''; var positions = []; var r;"
                 "for (var i = 0; i < 3; ++i) { r = App_PopTask(); text += r.base64; positions.push(r.base64Position);"
                 " if (r.base64Size !== 2500 || r.base64.length > 1024 || r.guid !== 'img' || r.userName !== 'me'"
                 " || r.imageType !== 'png' || r.error !== 0) break;"
                 " if (i < 2 && (App_GetPopTaskType() !== 6 || App_GetTaskCount() !== 1)) break; }"
                 "positions.join()"),
            "1024,2048,2500");
  // EXPECT_TRUE on == prints only the expression on failure, not the two 2500-character texts.
  EXPECT_TRUE(Eval("text") == expected);
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
  EXPECT_EQ(Eval("App_PopTask()"), "null");
}

// A page dropped in the middle of a hand-over is freed with its handler (and
// so its AppCore): the half-built day lives in the page's heap only, and the
// page cannot enumerate where.
TEST_F(TaskResultsScriptTest, APageDroppedMidHandOverIsFreed) {
  // Declared outside the block, so the clock outlives the page and the handler that point to it.
  SteppingClock clock(10);
  std::weak_ptr<AppV8Handler> watched;
  {
    JscTestContext page;
    auto handler = std::make_shared<AppV8Handler>(nullptr);
    RegisterArticleTaskKinds(handler->core().task_factories());
    const std::u16string diary = Utf8ToWide(dir_ / "page.db");
    std::vector<SqlStatementObject> statements = testing::DiarySchemaStatements();
    statements.push_back({DayOfEntries(300), {}});
    ASSERT_TRUE(SQLCreate(handler->core(), diary, u"", statements, true, 1000));
    handler->load_log_handover().SetClock(&clock);
    InstallAppV8Handler(page.get(), handler);
    InstallExtraRows(page.get(), handler, kTestRows);
    watched = handler;
    // Only the weak pointer is left here. From now on the page's installation holds the handler,
    // so its expiry shows the page let it go.
    handler.reset();
    ASSERT_EQ(page.Evaluate("App_TestBeginLoadLog(2024, 5, 1, " + Js(WideToUtf8(diary)) + ")"), "true");
    ASSERT_TRUE(WaitUntil([&] { return page.Evaluate("App_GetCompleteTaskCount()") == "1"; }));
    ASSERT_EQ(page.Evaluate("App_PopTask()"), "null");
    ASSERT_EQ(page.Evaluate("App_GetTaskCount()"), "1");
    // No global other than the App_ functions is found, so the half-built day cannot be reached by
    // name from script.
    EXPECT_EQ(page.Evaluate("(function () { var found = Object.keys(globalThis);"
                            " for (var k in globalThis) found.push(k);"
                            " return found.filter(k => !k.startsWith('App_')).join(); })()"),
              "");
    EXPECT_FALSE(watched.expired());
  }
  // Leaving the block destroys the page, and with it the last owner of the handler.
  EXPECT_TRUE(watched.expired());
}

// A second context with its own handler and core sees none of this context's finished tasks.
TEST_F(TaskResultsScriptTest, ContextsSeeOnlyTheirOwnTasks) {
  JscTestContext other;
  auto other_handler = std::make_shared<AppV8Handler>(nullptr);
  InstallAppV8Handler(other.get(), other_handler);
  ASSERT_EQ(Eval("App_TestBegin(22, '')"), "true");
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(other.Evaluate("App_GetTaskCount()"), "0");
  EXPECT_EQ(other.Evaluate("App_PopTask()"), "null");
  EXPECT_EQ(Eval("App_PopTask().type"), "22");
}

}  // namespace
}  // namespace quorvane
