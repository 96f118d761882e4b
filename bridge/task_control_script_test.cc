// The task controls from real JavaScript: stopping tasks by kind and key,
// counts and states, progress, output lines and the thread limit, on tasks
// started from script.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "bridge/preset_tasks_for_test.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using testing_presets::LaunchKind;
using testing_presets::Preset;
using testing_presets::PresetTable;
using testing_presets::WaitUntil;

// Starts a task of the given kind, with the string as its key, from the preset table. Answers
// whether the launch was accepted.
PageValue BeginPreset(AppCall& call) { return PageValue::Bool(LaunchKind(*call.core, call.Int(0), call.String(1))); }

// An extra page function, App_TestBegin(type, key), so tests can start tasks from script. A bad
// call answers false.
constexpr AppFunctionEntry kTestRows[] = {
    Launcher("App_TestBegin", "is", BadCall::kFalse, &BeginPreset),
};

class TaskControlScriptTest : public ::testing::Test {
 protected:
  // The preset kinds read presets_, which is declared before handler_ and so is destroyed after
  // it.
  TaskControlScriptTest() : handler_(std::make_shared<AppV8Handler>(nullptr)) {
    testing_presets::RegisterPresetKinds(handler_->core(), &presets_);
    InstallAppV8Handler(context_.get(), handler_);
    InstallExtraRows(context_.get(), handler_, kTestRows);
  }
  // Releasing the hold first lets held tasks finish. StopAllTasks then clears every queued,
  // running or completed task before the members go away.
  ~TaskControlScriptTest() override {
    Release();
    handler_->core().StopAllTasks();
  }

  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string EvalJson(const std::string& code) { return context_.EvaluateJson(code); }

  // Tasks of `type` keep running until released (or cancelled).
  void Hold(std::int32_t type, Preset preset = {}) {
    // Every held preset shares the same flag, so one Release frees all of them at once.
    preset.hold = hold_;
    presets_[type] = std::move(preset);
  }
  void Release() { hold_->store(false); }

  std::string Begin(std::int32_t type, const std::string& key = "") {
    // The key goes between single quotes without escaping, so it must not contain a quote. The
    // tests use plain letters.
    return Eval("App_TestBegin(" + std::to_string(type) + ", '" + key + "')");
  }
  bool WaitFor(const std::string& code, const std::string& expected) {
    // Evaluates the expression repeatedly until it gives the expected text or WaitUntil gives up.
    return WaitUntil([&] { return Eval(code) == expected; });
  }

  // One task of the writing kind running and holding the only worker, so
  // that what is launched next stays queued.
  void OccupyTheOnlyWorker() {
    // With a limit of 1, the held blocker takes the only worker.
    Eval("App_SetThreadMax(1)");
    Hold(kTaskTypeWriteArticle);
    ASSERT_EQ(Begin(kTaskTypeWriteArticle, "blocker"), "true");
    ASSERT_EQ(Eval("App_GetRunningTaskCount()"), "1");
  }

  PresetTable presets_;
  // Shared with each held preset, so a task still holding the flag keeps it alive.
  std::shared_ptr<std::atomic<bool>> hold_ = std::make_shared<std::atomic<bool>>(true);
  JscTestContext context_;
  // Declared last, so it is destroyed first, before the context it is installed in.
  std::shared_ptr<AppV8Handler> handler_;
};

TEST_F(TaskControlScriptTest, ProgressOfTheLongWrites) {
  // Before any save or write has started, progress reads 0 of 0 at 100 per cent.
  EXPECT_EQ(EvalJson("App_GetSaveAttachProgress()"), R"({"total":0,"complete":0,"percent":100})");
  EXPECT_EQ(EvalJson("App_GetWriteArticleProgress(1, 2)"), R"({"total":0,"complete":0,"percent":100})");

  // A save of nothing reports 0 per cent; totals beyond 32 bits are cut.
  Hold(kTaskTypeSaveAttach, {.progress = MakeTaskProgress(0, 0)});
  ASSERT_EQ(Begin(kTaskTypeSaveAttach), "true");
  EXPECT_EQ(EvalJson("App_GetSaveAttachProgress()"), R"({"total":0,"complete":0,"percent":0})");
  Hold(kTaskTypeWriteArticle, {.progress = MakeTaskProgress((std::int64_t{1} << 32) + 10, (std::int64_t{1} << 32) + 5)});
  ASSERT_EQ(Begin(kTaskTypeWriteArticle), "true");
  // Only 10 and 5 survive the cut. Percent, 99, comes from the full values: (2^32 + 5) / (2^32 +
  // 10) is just under 1.
  EXPECT_EQ(EvalJson("App_GetWriteArticleProgress()"), R"({"total":10,"complete":5,"percent":99})");
  EXPECT_EQ(Eval("App_IsWriteArticleComplete()"), "false");
}

// One save completes first. Then the worker is blocked, so two more saves stay queued. Cancelling
// removes the queued saves and keeps the completed one.
TEST_F(TaskControlScriptTest, CancellingSavesAndWritesAnswersFalseAndKeepsResults) {
  presets_[kTaskTypeSaveAttach] = Preset{};
  ASSERT_EQ(Begin(kTaskTypeSaveAttach), "true");
  ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "1"));
  OccupyTheOnlyWorker();
  ASSERT_EQ(Begin(kTaskTypeSaveAttach), "true");
  ASSERT_EQ(Begin(kTaskTypeSaveAttach), "true");
  EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "2");
  EXPECT_EQ(Eval("App_CancelSaveAttach()"), "false");
  EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "0");
  EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), "1");
  // The completed save is the one next to pop.
  EXPECT_EQ(Eval("App_GetPopTaskType()"), "3");

  // The running write is cancelled and never completes.
  EXPECT_EQ(Eval("App_IsWriteArticleComplete()"), "false");
  EXPECT_EQ(Eval("App_CancelWriteArticle(1)"), "false");
  ASSERT_TRUE(WaitFor("App_IsProcessing()", "false"));
  EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), "1");
  // Once no write is left, this reads true even though the only write was cancelled.
  EXPECT_EQ(Eval("App_IsWriteArticleComplete()"), "true");
}

TEST_F(TaskControlScriptTest, TheThreadLimit) {
  // hardware_concurrency may return 0, and 0 is read as 1 here. The fixture expects this as the
  // starting limit.
  const unsigned hardware = std::thread::hardware_concurrency() == 0 ? 1 : std::thread::hardware_concurrency();
  const std::string all = std::to_string(hardware);
  EXPECT_EQ(Eval("App_GetThreadMax()"), all);
  Hold(kTaskTypeWriteArticle);
  Eval("App_SetThreadMax(3)");
  // hardware + 2 launches leave some tasks queued whatever the limit is.
  for (unsigned i = 0; i < hardware + 2; ++i) ASSERT_EQ(Begin(kTaskTypeWriteArticle), "true");
  // At most 3 run, or fewer on a smaller host.
  EXPECT_EQ(Eval("App_GetRunningTaskCount()"), std::to_string(std::min(3u, hardware)));
  EXPECT_EQ(Eval("App_GetRunningThreadCount()"), std::to_string(std::min(3u, hardware)));
  EXPECT_EQ(Eval("App_IsProcessing()"), "true");
  // Bad calls change nothing.
  EXPECT_EQ(Eval("App_SetThreadMax(1.5) === undefined && App_SetThreadMax('8') === undefined"), "true");
  EXPECT_EQ(Eval("App_GetRunningTaskCount()"), std::to_string(std::min(3u, hardware)));
  // 0, 64 and -1 each leave the limit at the hardware count. Raising it starts queued tasks at
  // once, so the running count follows.
  for (const char* limit : {"0", "64", "-1"}) {
    SCOPED_TRACE(limit);
    Eval("App_SetThreadMax(3)");
    Eval(std::string("App_SetThreadMax(") + limit + ")");
    EXPECT_EQ(Eval("App_GetRunningTaskCount()"), all);
    EXPECT_EQ(Eval("App_GetThreadMax()"), all);
  }
  // Lowering the limit stops nothing that runs.
  Eval("App_SetThreadMax(1)");
  EXPECT_EQ(Eval("App_GetRunningTaskCount()"), all);
  Release();
  ASSERT_TRUE(WaitFor("App_IsProcessing()", "false"));
  // Every launch completes: hardware + 2 in all.
  EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), std::to_string(hardware + 2));
  EXPECT_EQ(Eval("App_GetRunningTaskCount()"), "0");
}

TEST_F(TaskControlScriptTest, OutputLinesOfTheJobs) {
  // Five lines, the last with a non-ASCII character.
  Preset lines{.output_lines = {u"one\n", u"two\n", u"three\n", u"four\n", u"五\n"}};
  Hold(kTaskTypeExport, lines);
  Hold(kTaskTypeImportExecute, lines);
  Hold(kTaskTypeDeleteImport, lines);
  ASSERT_EQ(Begin(kTaskTypeExport), "true");
  ASSERT_EQ(Begin(kTaskTypeImportExecute), "true");
  ASSERT_EQ(Begin(kTaskTypeDeleteImport), "true");

  // A count of 0 takes nothing. Reads of 3 then give three lines, then the remaining two, then an
  // empty string.
  EXPECT_EQ(EvalJson("App_GetExportOutputText(0)"), R"("")");
  EXPECT_EQ(EvalJson("App_GetExportOutputText(3)"), R"("one\ntwo\nthree\n")");
  EXPECT_EQ(EvalJson("App_GetExportOutputText(3)"), R"("four\n五\n")");
  EXPECT_EQ(EvalJson("App_GetExportOutputText(3)"), R"("")");
  // -1 takes every line at once.
  EXPECT_EQ(EvalJson("App_GetImportOutputText(-1)"), R"("one\ntwo\nthree\nfour\n五\n")");
  EXPECT_EQ(EvalJson("App_GetImportOutputText(-1)"), R"("")");
  // A string count and a missing count are bad calls and answer undefined.
  EXPECT_EQ(Eval("App_GetExportOutputText('3') === undefined && App_GetImportOutputText() === undefined"), "true");
  // The delete-import text is copied, not taken, and still read once complete.
  EXPECT_EQ(EvalJson("App_GetDeleteImportOutputText()"), R"("one\ntwo\nthree\nfour\n五\n")");
  EXPECT_EQ(EvalJson("App_GetDeleteImportOutputText(1)"), R"("one\ntwo\nthree\nfour\n五\n")");
  Release();
  ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "3"));
  EXPECT_EQ(EvalJson("App_GetDeleteImportOutputText()"), R"("one\ntwo\nthree\nfour\n五\n")");
  // Export lines already taken stay gone after the task completes.
  EXPECT_EQ(EvalJson("App_GetExportOutputText(-1)"), R"("")");
}

// Each row that stops every task of a kind: queued and completed ones go.
TEST_F(TaskControlScriptTest, StoppingEveryTaskOfAKind) {
  struct Case {
    std::int32_t type;
    const char* row;
  } cases[] = {
      {kTaskTypeDownloadJson, "App_CancelDownloadJson"},
      {kTaskTypeDeleteImport, "App_ExitDeleteImport"},
      {kTaskTypeExport, "App_ExitExport"},
      {kTaskTypeImportAnalysis, "App_ExitImportAnalysis"},
      {kTaskTypeImportExecute, "App_ExitImportExecute"},
      {kTaskTypeRescueUserEnumeration, "App_ExitRescueUserEnumeration"},
      {kTaskTypeAutoComplete, "App_ExitSearchAutoComplete"},
      {kTaskTypeTrendWords, "App_ExitSearchTrendWords"},
      {kTaskTypeUserProfile, "App_ExitUserProfile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A preset without a hold finishes by itself.
    presets_[c.type] = Preset{};
    ASSERT_EQ(Begin(c.type), "true");
    ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "1"));
    // Another kind's result stays.
    ASSERT_EQ(Begin(c.type == kTaskTypeExport ? kTaskTypeSaveAttach : kTaskTypeExport), "true");
    ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "2"));
    // The row's argument is ignored.
    EXPECT_EQ(Eval(std::string(c.row) + "('ignored')"), "undefined");
    EXPECT_EQ(Eval("App_GetCompleteTaskCount()"), "1");
    EXPECT_NE(Eval("App_GetPopTaskType()"), std::to_string(c.type));
    // Pops the other kind's result, so the next case starts with no completed tasks.
    Eval("App_PopTask()");
  }
  // A queued one is deleted and a running one cancelled.
  OccupyTheOnlyWorker();
  ASSERT_EQ(Begin(kTaskTypeExport), "true");
  EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "1");
  Eval("App_ExitExport()");
  EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "0");
  Eval("App_CancelWriteArticle()");
  // A limit of 0 goes back to the hardware count, so the user-profile task can run alongside the
  // blocker.
  Eval("App_SetThreadMax(0)");
  Hold(kTaskTypeUserProfile);
  ASSERT_EQ(Begin(kTaskTypeUserProfile), "true");
  ASSERT_TRUE(WaitFor("App_GetRunningTaskCount()", "1"));
  Eval("App_ExitUserProfile()");
  ASSERT_TRUE(WaitFor("App_IsProcessing()", "false"));
  // After these exits and cancels, nothing is left queued, running or completed.
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
}

// Rows that take a key act on that key's tasks only.
TEST_F(TaskControlScriptTest, StoppingTasksOfOneKey) {
  struct Case {
    std::int32_t type;
    const char* row;
    // Appended after the key, because CancelLoadImage takes a second string.
    const char* extra_argument;
  } cases[] = {
      {kTaskTypeGetArticleCategory, "App_ExitGetArticleCategory", ""},
      {kTaskTypeRecentTags, "App_ExitSearchRecentTags", ""},
      {kTaskTypeWordGraph, "App_ExitSearchWordGraph", ""},
      {kTaskTypeSearchWord, "App_ExitSearchWord", ""},
      {kTaskTypeRelatedWords, "App_ExitSearchRelatedWords", ""},
      {kTaskTypeLoadTextFile, "App_CancelLoadTextFile", ""},
      {kTaskTypeLoadImage, "App_CancelLoadImage", ", ''"},
  };
  // The blocker keeps every keyed launch queued, so the counts below are of queued tasks.
  OccupyTheOnlyWorker();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string row = c.row;
    ASSERT_EQ(Begin(c.type, "a"), "true");
    ASSERT_EQ(Begin(c.type, "b"), "true");
    EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "2");
    EXPECT_EQ(Eval(row + "('A'" + c.extra_argument + ")"), "undefined");  // case matters
    // A number in place of the key is a bad call and removes nothing.
    EXPECT_EQ(Eval(row + "(1" + c.extra_argument + ")"), "undefined");
    EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "2");
    EXPECT_EQ(Eval(row + "('a'" + c.extra_argument + ")"), "undefined");
    EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "1");
    EXPECT_EQ(Eval(row + "('b'" + c.extra_argument + ")"), "undefined");
    EXPECT_EQ(Eval("App_GetIncompleteTaskCount()"), "0");
  }
}

TEST_F(TaskControlScriptTest, ExitThreadStopsEverythingAndLaunchesGoOnAfterwards) {
  // Writes are held so they are still running or queued when ExitThread comes.
  Hold(kTaskTypeWriteArticle);
  presets_[kTaskTypeDeleteImport] = Preset{};
  ASSERT_EQ(Begin(kTaskTypeDeleteImport), "true");
  ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "1"));
  Eval("App_SetThreadMax(2)");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Begin(kTaskTypeWriteArticle), "true");
  // One completed delete-import plus four writes: two running and two queued under the limit of 2.
  EXPECT_EQ(Eval("App_GetTaskCount()"), "5");
  EXPECT_EQ(Eval("App_ExitThread()"), "undefined");
  EXPECT_EQ(Eval("App_GetTaskCount()"), "0");
  EXPECT_EQ(Eval("App_IsProcessing()"), "false");
  EXPECT_EQ(Eval("App_IsTaskComplete()"), "true");
  ASSERT_EQ(Begin(kTaskTypeDeleteImport), "true");
  ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "1"));
  // A launch after ExitThread completes and can be popped as usual.
  EXPECT_EQ(Eval("App_PopTask().type"), "22");
}

TEST_F(TaskControlScriptTest, InputEmulationCountsUntilItsResultIsTaken) {
  EXPECT_EQ(Eval("App_IsInputEmulating()"), "false");
  // With nothing completed, the pop type reads 0.
  EXPECT_EQ(Eval("App_GetPopTaskType()"), "0");
  ASSERT_EQ(Begin(kTaskTypeInputEmulate), "true");
  ASSERT_TRUE(WaitFor("App_GetCompleteTaskCount()", "1"));
  EXPECT_EQ(Eval("App_IsInputEmulating()"), "true");
  EXPECT_EQ(Eval("App_GetPopTaskType()"), "12");
  EXPECT_EQ(Eval("App_PopTask().type"), "0");
  // Taking the result ends the emulating state, even though the task had already completed.
  EXPECT_EQ(Eval("App_IsInputEmulating()"), "false");
}

}  // namespace
}  // namespace quorvane
