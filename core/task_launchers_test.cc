/*
 * Drives AppCore's launchers with fake tasks to pin down the placement, sharing, replacement and
 * cancellation rules. Most tests use one worker thread whose first task waits at the log's gate.
 * Later launches therefore stay queued, and their start and finish order can be read from the log
 * and from the popped results. The other tests check which kinds every AppCore registers, how bad
 * factories fail a launch, and what keyed Exit and Cancel operations delete or cancel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app_core.h"
#include "core/fake_tasks_for_test.h"

namespace quorvane {
namespace {

using testing_fakes::FakeBehavior;
using testing_fakes::FakeTask;
using testing_fakes::FakeTaskLog;
using testing_fakes::RegisterFakeKinds;
using testing_fakes::RegisterFakeLoadLog;
using Labels = std::vector<std::u16string>;

// Waits until the core has nothing queued or running.
void WaitIdle(AppCore& core) {
  while (core.IsProcessing()) std::this_thread::yield();
}

// Pops until nothing is left and resets the record each round, so no field of one result carries
// into the next; labels come out in completed-list order.
Labels PopAllTexts(AppCore& core) {
  Labels texts;
  for (TaskResult result; core.PopTaskResult(result); result = TaskResult{}) {
    texts.push_back(result.text);
  }
  return texts;
}

WriteArticleRequest Write(std::u16string label, bool priority = false) {
  WriteArticleRequest request;
  request.tag = std::move(label);
  request.priority = priority;
  return request;
}

// The path defaults to a.db, so the sharing test can build a request that differs only in its
// path.
LoadImageRequest Image(std::u16string guid, std::u16string user, std::u16string label,
                       bool priority = false, std::u16string path = u"a.db") {
  LoadImageRequest request;
  request.path = std::move(path);
  request.guid = std::move(guid);
  request.user_name = std::move(user);
  request.text = std::move(label);
  request.priority = priority;
  return request;
}

WordGraphRequest Graph(std::u16string key, std::u16string label) {
  WordGraphRequest request;
  request.key = std::move(key);
  request.text = std::move(label);
  return request;
}

// One thread, and a first task held at the gate, so that later launches wait
// in the queue where the test can see their order.
class QueuedLaunchTest : public ::testing::Test {
 protected:
  // The order matters: with one thread and a closed gate, the blocker takes the only worker and
  // waits, so every later launch stays queued until RunAll.
  void SetUp() override {
    RegisterFakeKinds(core_, &log_);
    RegisterFakeLoadLog(core_, &log_);
    core_.SetThreadMax(1);
    log_.CloseGate();
    ASSERT_TRUE(core_.BeginWriteArticle(Write(u"blocker")));
    ASSERT_TRUE(log_.WaitForStarted(1));
  }

  // Lets everything run; the order in which tasks started, after the blocker.
  Labels RunAll() {
    log_.OpenGate();
    WaitIdle(core_);
    Labels started = log_.started();
    started.erase(started.begin());
    return started;
  }

  FakeTaskLog log_;
  AppCore core_;
};

// The entry and attachment kinds belong to core and register with every
// AppCore; the kinds of the analysis, import and export code do not.
TEST(TaskLauncherTest, CoreKindsAreRegisteredWithEveryAppCore) {
  AppCore core;
  const TaskFactories& factories = core.task_factories();
  EXPECT_TRUE(factories.Has<WriteArticleRequest>());
  EXPECT_TRUE(factories.Has<SaveAttachRequest>());
  EXPECT_TRUE(factories.Has<LoadLogRequest>());
  EXPECT_TRUE(factories.Has<LoadImageRequest>());
  EXPECT_TRUE(factories.Has<DeleteArticleRequest>());
}

// Default requests are enough here: none of these kinds has a factory, so each launcher fails and
// no task is left behind.
TEST(TaskLauncherTest, EveryOtherLauncherFailsUntilItsKindRegistersAFactory) {
  const std::vector<std::function<bool(AppCore&)>> launchers = {
      [](AppCore& c) { return c.BeginLoadTextFile({}); },
      [](AppCore& c) { return c.BeginSearch({}); },
      [](AppCore& c) { return c.BeginSearchFile({}); },
      [](AppCore& c) { return c.BeginDownloadJson({}); },
      [](AppCore& c) { return c.BeginInputEmulate({}); },
      [](AppCore& c) { return c.BeginSearchAutoComplete({}); },
      [](AppCore& c) { return c.BeginSearchRelatedWords({}); },
      [](AppCore& c) { return c.BeginUserProfile({}); },
      [](AppCore& c) { return c.BeginSearchTrendWords({}); },
      [](AppCore& c) { return c.BeginSearchWordGraph({}); },
      [](AppCore& c) { return c.BeginSearchRecentTags({}); },
      [](AppCore& c) { return c.BeginRescueUserEnumeration({}); },
      [](AppCore& c) { return c.BeginImportAnalysis({}); },
      [](AppCore& c) { return c.BeginImportExecute({}); },
      [](AppCore& c) { return c.BeginDeleteImport({}); },
      [](AppCore& c) { return c.BeginExport({}); },
      [](AppCore& c) { return c.BeginSearchWord({}); },
      [](AppCore& c) { return c.BeginGetArticleCategory({}); },
  };
  AppCore core;
  for (std::size_t i = 0; i < launchers.size(); ++i) {
    EXPECT_FALSE(launchers[i](core)) << "launcher " << i;
  }
  EXPECT_EQ(core.GetTaskCount(), 0);
}

// A factory can fail in three ways here: it returns null, it throws, or it builds a task of
// another type. Only the last builds a task, and that task is then destroyed, which is the single
// destruction in the log.
TEST(TaskLauncherTest, FactoriesThatBuildNothingUsableMakeTheLaunchFail) {
  FakeTaskLog log;
  AppCore core;
  TaskFactories& factories = core.task_factories();
  factories.Register<SearchRequest>([](SearchRequest&&) { return std::unique_ptr<Task>(); });
  factories.Register<SearchFileRequest>(
      [](SearchFileRequest&&) -> std::unique_ptr<Task> { throw std::bad_alloc(); });
  // A factory that builds a task of another kind is refused too.
  factories.Register<ExportRequest>([&log](ExportRequest&&) {
    return std::unique_ptr<Task>(std::make_unique<FakeTask>(kTaskTypeImportExecute, &log, u"x"));
  });
  EXPECT_FALSE(core.BeginSearch({}));
  EXPECT_FALSE(core.BeginSearchFile({}));
  EXPECT_FALSE(core.BeginExport({}));
  EXPECT_EQ(core.GetTaskCount(), 0);
  EXPECT_EQ(log.destroyed(), 1);
}

// Queue trace: w goes last, and the search goes before w because of its argument. p goes before
// the first unflagged task, which is the search, giving p s w. The save is appended, and p2 lands
// before s: p p2 s w save. Filing trace: the blocker finishes first. p, p2 and the save carry the
// flag, so each goes before the blocker, the first completed task without it; s and w are
// appended.
TEST_F(QueuedLaunchTest, KindRuleSetsTheFlagWhileTheArgumentPlacesTheTask) {
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"w")));
  SearchRequest search;
  search.statement = "s";
  search.priority = true;  // placed ahead, but a search never carries the flag
  ASSERT_TRUE(core_.BeginSearch(search));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"p", true)));
  // A save always carries the flag, even when queued without priority.
  SaveAttachRequest save;
  save.guid = u"save";
  ASSERT_TRUE(core_.BeginSaveAttach(save));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"p2", true)));
  // p2 overtakes the search: the search has no flag.
  EXPECT_EQ(RunAll(), (Labels{u"p", u"p2", u"s", u"w", u"save"}));
  // Finished in that order; the save's flag files it ahead of the others.
  EXPECT_EQ(PopAllTexts(core_), (Labels{u"p", u"p2", u"save", u"blocker", u"s", u"w"}));
}

// Trace: image, then w, then p before the first unflagged task, which is image, giving p image w.
// The two later g1/u requests add nothing, and the second one moves image to the front: image p w.
// The request for user v is appended. The key is the guid and the user, not the path.
TEST_F(QueuedLaunchTest, EqualImageRequestsShareOneTaskAndPriorityMovesItToTheFront) {
  ASSERT_TRUE(core_.BeginLoadImage(Image(u"g1", u"u", u"image")));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"w")));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"p", true)));
  // Same guid and user from another database: already in hand.
  ASSERT_TRUE(core_.BeginLoadImage(Image(u"g1", u"u", u"again", false, u"other.db")));
  EXPECT_EQ(core_.GetQueuedTaskCount(), 3);
  ASSERT_TRUE(core_.BeginLoadImage(Image(u"g1", u"u", u"again", true)));
  EXPECT_EQ(core_.GetQueuedTaskCount(), 3);
  // Another user's copy of the guid is another image.
  ASSERT_TRUE(core_.BeginLoadImage(Image(u"g1", u"v", u"other user")));
  EXPECT_EQ(RunAll(), (Labels{u"image", u"p", u"w", u"other user"}));
  // No task was built and thrown away for the shared requests.
  EXPECT_EQ(log_.destroyed(), 0);
}

// Takes one file load and one day load through the completed, running and cancelled states. A
// finding launcher adds no task while an equal one is completed or running.
TEST_F(QueuedLaunchTest, FindingLaunchersServeFromCompletedAndRunningButNotCancelledTasks) {
  LoadTextFileRequest file;
  file.path = u"data.json";
  file.tag = u"file";
  log_.OpenGate();
  ASSERT_TRUE(core_.BeginLoadTextFile(file));
  WaitIdle(core_);
  // Two are completed: the blocker and the file load, because the gate was opened first.
  ASSERT_EQ(core_.GetCompleteTaskCount(), 2);
  ASSERT_TRUE(core_.BeginLoadTextFile(file));  // its result is waiting
  EXPECT_EQ(core_.GetTaskCount(), 2);

  log_.CloseGate();
  LoadLogRequest day;
  day.year = 2024;
  day.month = 5;
  day.day = 6;
  day.path = u"a.db";
  day.tag = u"day";
  ASSERT_TRUE(core_.BeginLoadLog(day));
  ASSERT_TRUE(log_.WaitForStarted(3));
  ASSERT_TRUE(core_.BeginLoadLog(day));  // running: served by it
  EXPECT_EQ(core_.GetTaskCount(), 3);
  EXPECT_TRUE(core_.HasLoadLogTask(2024, 5, 6, u"day"));
  EXPECT_FALSE(core_.HasLoadLogTask(2024, 5, 6, u"other tag"));

  // The path is part of the key and compares exactly, so A.db matches nothing.
  core_.CancelLoadLog(2024, 5, 6, u"A.db");  // another key: nothing happens
  EXPECT_TRUE(core_.HasLoadLogTask(2024, 5, 6, u"day"));
  core_.CancelLoadLog(2024, 5, 6, u"a.db");
  EXPECT_FALSE(core_.HasLoadLogTask(2024, 5, 6, u"day"));
  // After the cancel, a new task is added rather than served by the cancelled one, and only one
  // day result is popped at the end.
  ASSERT_TRUE(core_.BeginLoadLog(day));  // the cancelled one does not count
  EXPECT_TRUE(core_.HasLoadLogTask(2024, 5, 6, u"day"));
  log_.OpenGate();
  WaitIdle(core_);
  EXPECT_EQ(PopAllTexts(core_), (Labels{u"blocker", u"file", u"day"}));
}

// The queue is drained first, so the search by file is the only task started after the blocker.
// The later search launch removes it, which leaves only the search's result.
TEST_F(QueuedLaunchTest, SearchLaunchReplacesEitherSearchKind) {
  log_.OpenGate();
  WaitIdle(core_);
  PopAllTexts(core_);
  log_.CloseGate();
  SearchFileRequest by_file;
  by_file.paths = u"by file";
  ASSERT_TRUE(core_.BeginSearchFile(by_file));
  ASSERT_TRUE(log_.WaitForStarted(2));
  SearchRequest search;
  search.statement = "text";
  ASSERT_TRUE(core_.BeginSearch(search));
  log_.OpenGate();
  WaitIdle(core_);
  EXPECT_EQ(PopAllTexts(core_), Labels{u"text"});
}

// a2 replaces the queued a1, so two tasks stay queued. c1 is removed by its exit, while the exit
// for B finds no b key.
TEST_F(QueuedLaunchTest, KeyedLaunchesReplaceOnlyTheirOwnKey) {
  ASSERT_TRUE(core_.BeginSearchWordGraph(Graph(u"a", u"a1")));
  ASSERT_TRUE(core_.BeginSearchWordGraph(Graph(u"b", u"b1")));
  ASSERT_TRUE(core_.BeginSearchWordGraph(Graph(u"a", u"a2")));
  EXPECT_EQ(core_.GetQueuedTaskCount(), 2);
  ASSERT_TRUE(core_.BeginSearchWordGraph(Graph(u"c", u"c1")));
  core_.ExitSearchWordGraph(u"c");
  core_.ExitSearchWordGraph(u"B");  // keys compare exactly
  EXPECT_EQ(RunAll(), (Labels{u"b1", u"a2"}));
}

// Needs a second hardware thread because the limit is raised to 2 below. With ignores_cancel, r1
// keeps running after r2's launch cancels it, and the raised limit lets r2 start beside it. r3's
// launch must then cancel both running profiles. Only r3 gives a result, and all three tasks are
// destroyed.
TEST(TaskLauncherTest, ProfileLaunchRemovesEveryEarlierProfile) {
  FakeTaskLog log;
  AppCore core;
  if (core.GetThreadMax() < 2) GTEST_SKIP() << "needs two hardware threads";
  RegisterFakeKinds(core, &log, FakeBehavior{.ignores_cancel = true});
  log.CloseGate();
  core.SetThreadMax(1);
  UserProfileRequest profile;
  profile.path = u"r1";
  ASSERT_TRUE(core.BeginUserProfile(profile));
  ASSERT_TRUE(log.WaitForStarted(1));
  profile.path = u"r2";
  ASSERT_TRUE(core.BeginUserProfile(profile));  // cancels the running r1
  core.SetThreadMax(2);
  ASSERT_TRUE(log.WaitForStarted(2));
  // r1, cancelled, still runs: r2 must be cancelled as well, not passed over.
  profile.path = u"r3";
  ASSERT_TRUE(core.BeginUserProfile(profile));
  log.OpenGate();
  WaitIdle(core);
  EXPECT_EQ(PopAllTexts(core), Labels{u"r3"});
  EXPECT_EQ(log.destroyed(), 3);
}

// Builds one task in each state with key q: done is completed, running is held at the gate, queued
// waits. One more task has key Q.
TEST(TaskLauncherTest, KeyedExitDeletesQueuedAndCompletedAndCancelsRunning) {
  FakeTaskLog log;
  AppCore core;
  RegisterFakeKinds(core, &log);
  core.SetThreadMax(1);
  auto related = [](const char* text, std::u16string query) {
    RelatedWordsRequest request;
    request.text = text;
    request.query = std::move(query);
    return request;
  };
  ASSERT_TRUE(core.BeginSearchRelatedWords(related("done", u"q")));
  WaitIdle(core);
  log.CloseGate();
  ASSERT_TRUE(core.BeginSearchRelatedWords(related("running", u"q")));
  ASSERT_TRUE(log.WaitForStarted(2));
  ASSERT_TRUE(core.BeginSearchRelatedWords(related("queued", u"q")));
  ASSERT_TRUE(core.BeginSearchRelatedWords(related("other", u"Q")));
  ASSERT_EQ(core.GetTaskCount(), 4);

  // The exit deletes done and queued, giving two destructions, and cancels running. The Q task
  // stays queued; the started list shows that queued never ran.
  core.ExitSearchRelatedWords(u"q");
  EXPECT_EQ(core.GetCompleteTaskCount(), 0);
  EXPECT_EQ(core.GetQueuedTaskCount(), 1);
  EXPECT_EQ(log.destroyed(), 2);
  log.OpenGate();
  WaitIdle(core);
  EXPECT_EQ(log.started(), (Labels{u"done", u"running", u"other"}));
  EXPECT_EQ(PopAllTexts(core), Labels{u"other"});
}

// CountSaveAttachTasks counts the running save and both queued saves, not the completed one. After
// everything ends it is 0, while done's result can still be popped.
TEST_F(QueuedLaunchTest, CancelSaveAttachDeletesQueuedCancelsRunningAndKeepsResults) {
  SaveAttachRequest save;
  save.guid = u"done";
  log_.OpenGate();
  ASSERT_TRUE(core_.BeginSaveAttach(save));
  WaitIdle(core_);
  log_.CloseGate();
  save.guid = u"running";
  ASSERT_TRUE(core_.BeginSaveAttach(save));
  ASSERT_TRUE(log_.WaitForStarted(3));
  save.guid = u"queued";
  ASSERT_TRUE(core_.BeginSaveAttach(save));
  ASSERT_TRUE(core_.BeginSaveAttach(save));
  EXPECT_EQ(core_.CountSaveAttachTasks(), 3);

  EXPECT_FALSE(core_.CancelSaveAttach());
  EXPECT_EQ(core_.GetQueuedTaskCount(), 0);
  log_.OpenGate();
  WaitIdle(core_);
  EXPECT_EQ(core_.CountSaveAttachTasks(), 0);
  // done comes before blocker because a save always carries the flag; the cancelled running save
  // leaves no result.
  EXPECT_EQ(PopAllTexts(core_), (Labels{u"done", u"blocker"}));
}

// Only one input emulation exists until its result is popped. A second launch succeeds but adds
// nothing, and after the pop a new launch runs.
TEST_F(QueuedLaunchTest, OneInputEmulationUntilItsResultIsTaken) {
  log_.OpenGate();
  WaitIdle(core_);
  PopAllTexts(core_);
  ASSERT_TRUE(core_.BeginInputEmulate({}));
  WaitIdle(core_);
  EXPECT_TRUE(core_.IsInputEmulating());
  ASSERT_TRUE(core_.BeginInputEmulate({}));  // nothing new while one is not popped
  EXPECT_EQ(core_.GetTaskCount(), 1);
  EXPECT_EQ(core_.GetPopTaskType(), kTaskTypeInputEmulate);

  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.type, 0);  // its record keeps the type it was built with
  EXPECT_FALSE(core_.IsInputEmulating());
  ASSERT_TRUE(core_.BeginInputEmulate({}));
  WaitIdle(core_);
  EXPECT_EQ(core_.GetCompleteTaskCount(), 1);
}

// Null is never reported as cancelled; for a task, the answer follows its own Cancel flag.
TEST(TaskCancelTest, IsCancelRequestedAnswersForTheTaskAndForTheStop) {
  FakeTaskLog log;
  FakeTask task(kTaskTypeExport, &log, u"t");
  AppCore core;
  EXPECT_FALSE(core.IsCancelRequested(nullptr));
  EXPECT_FALSE(core.IsCancelRequested(&task));
  task.Cancel();
  EXPECT_TRUE(core.IsCancelRequested(&task));
  EXPECT_FALSE(core.IsCancelRequested(nullptr));
}

}  // namespace
}  // namespace quorvane
