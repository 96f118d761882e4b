/*
 * Tests how AppCore schedules tasks: queue order with and without the priority flag, the thread
 * limit and its clamping, cancelling, stopping everything, retrying failed thread starts, and
 * destruction with tasks in flight. Most tests use the fake kinds of RegisterFakeKinds, whose
 * tasks report to a FakeTaskLog and wait at its gate while it is closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/app_core.h"
#include "core/fake_tasks_for_test.h"

namespace quorvane {
namespace {

using testing_fakes::FakeBehavior;
using testing_fakes::FakeTaskLog;
using testing_fakes::RegisterFakeKinds;

// The label goes into the tag, which the fake tasks log at start and return as result text.
WriteArticleRequest Write(std::u16string label, bool priority) {
  WriteArticleRequest request;
  request.tag = std::move(label);
  request.priority = priority;
  return request;
}

std::vector<std::u16string> PopAllTexts(AppCore& core) {
  std::vector<std::u16string> texts;
  TaskResult result;
  while (core.PopTaskResult(result)) {
    texts.push_back(result.text);
    // Starts each pop from a fresh result, since PopTaskResult writes only the fields of the
    // popped task's kind and older values would carry over.
    result = TaskResult{};
  }
  return texts;
}

class TaskSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFakeKinds(core_, &log_); }

  FakeTaskLog log_;
  AppCore core_;
};

TEST_F(TaskSchedulerTest, OneThreadRunsQueueInPriorityOrderAndFilesPriorityResultsFirst) {
  core_.SetThreadMax(1);
  log_.CloseGate();
  // A takes the only thread and waits at the gate, so B to E queue behind it in launch order.
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"A", false)));
  ASSERT_TRUE(log_.WaitForStarted(1));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"B", false)));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"C", true)));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"D", false)));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"E", true)));
  EXPECT_EQ(core_.GetRunningTaskCount(), 1);
  EXPECT_EQ(core_.GetQueuedTaskCount(), 4);
  EXPECT_TRUE(core_.IsProcessing());

  log_.OpenGate();
  ASSERT_TRUE(log_.WaitForFinished(5));
  core_.StartPendingTasks();  // reaps the last worker
  while (core_.IsProcessing()) std::this_thread::yield();

  // Priority launches overtake queued tasks without the flag but not each other.
  EXPECT_EQ(log_.started(), (std::vector<std::u16string>{u"A", u"C", u"E", u"B", u"D"}));
  // A finished priority task goes ahead of earlier results without the flag.
  EXPECT_EQ(core_.GetCompleteTaskCount(), 5);
  EXPECT_EQ(core_.GetPopTaskType(), kTaskTypeWriteArticle);
  // Finished priority tasks go out first, in finish order, then the rest; after the pops all five
  // tasks have been deleted.
  EXPECT_EQ(PopAllTexts(core_), (std::vector<std::u16string>{u"C", u"E", u"A", u"B", u"D"}));
  EXPECT_EQ(core_.GetPopTaskType(), 0);
  EXPECT_EQ(log_.destroyed(), 5);
}

TEST_F(TaskSchedulerTest, HundredsOfTasksNeverExceedTheThreadLimit) {
  // At most 3 threads, fewer on smaller hardware; the log's max_running checks the limit across
  // the whole run, not only at launch.
  const std::uint32_t limit = std::min<std::uint32_t>(3, core_.GetThreadMax());
  core_.SetThreadMax(limit);
  AppCore& core = core_;
  FakeTaskLog busy_log;
  RegisterFakeKinds(core, &busy_log, FakeBehavior{.work_steps = 2});
  constexpr int kTasks = 300;
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(core.BeginWriteArticle(Write(u"t" + std::u16string(1, u'0' + i % 10), false)));
    EXPECT_LE(core.GetRunningTaskCount(), static_cast<std::int32_t>(limit));
  }
  ASSERT_TRUE(busy_log.WaitForFinished(kTasks));
  while (core.IsProcessing()) std::this_thread::yield();
  EXPECT_LE(busy_log.max_running(), static_cast<int>(limit));
  EXPECT_EQ(core.GetCompleteTaskCount(), kTasks);
  EXPECT_EQ(PopAllTexts(core).size(), static_cast<std::size_t>(kTasks));
  EXPECT_EQ(core.GetTaskCount(), 0);
}

TEST_F(TaskSchedulerTest, SetThreadMaxKeepsTheLimitWithinTheHardwareCount) {
  const std::uint32_t hardware = core_.GetThreadMax();
  ASSERT_GE(hardware, 1u);
  log_.CloseGate();
  const int launched = static_cast<int>(hardware) + 2;
  core_.SetThreadMax(1);
  // With the limit at 1 only one of hardware + 2 launches runs; the rest stay queued for the
  // raises below.
  for (int i = 0; i < launched; ++i) ASSERT_TRUE(core_.BeginWriteArticle(Write(u"w", false)));
  EXPECT_EQ(core_.GetRunningTaskCount(), 1);

  struct Case {
    std::uint32_t limit;
    std::uint32_t expected;
  };
  // Each case lowers the limit to 1, which stops nothing, then sets it; 0, the largest value and
  // anything above the hardware count all end at the hardware count.
  for (const Case& c :
       {Case{0, hardware}, Case{0xFFFFFFFFu, hardware}, Case{hardware + 5, hardware}}) {
    core_.SetThreadMax(1);
    core_.SetThreadMax(c.limit);
    EXPECT_EQ(core_.GetRunningTaskCount(), static_cast<std::int32_t>(c.expected)) << c.limit;
    EXPECT_EQ(core_.GetThreadMax(), hardware);
  }
  // Lowering the limit stops nothing that runs.
  core_.SetThreadMax(1);
  EXPECT_EQ(core_.GetRunningTaskCount(), static_cast<std::int32_t>(hardware));
  log_.OpenGate();
  ASSERT_TRUE(log_.WaitForFinished(launched));
}

TEST_F(TaskSchedulerTest, CancelledRunningTaskIsDeletedAndNeverCompletes) {
  core_.SetThreadMax(1);
  log_.CloseGate();
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"running", false)));
  ASSERT_TRUE(log_.WaitForStarted(1));
  ASSERT_TRUE(core_.BeginWriteArticle(Write(u"queued", false)));

  // The call returns false here; the queued write is deleted at once while the running one is only
  // asked to stop.
  EXPECT_FALSE(core_.CancelWriteArticle());
  // The queued one is deleted at once; the running one only asked to stop.
  EXPECT_EQ(log_.destroyed(), 1);
  ASSERT_TRUE(log_.WaitForFinished(1));
  while (core_.IsProcessing()) std::this_thread::yield();
  // The stopped write leaves no result: nothing is counted or poppable and both tasks are deleted.
  EXPECT_EQ(core_.GetTaskCount(), 0);
  EXPECT_EQ(core_.GetPopTaskType(), 0);
  EXPECT_EQ(log_.destroyed(), 2);
  EXPECT_EQ(log_.started(), std::vector<std::u16string>{u"running"});
}

TEST_F(TaskSchedulerTest, StopAllTasksWaitsForSlowTasksAndDiscardsEverything) {
  AppCore core;
  FakeTaskLog slow_log;
  // A separate core and log; the slow fake behavior lets the test check that StopAllTasks waits
  // for running tasks.
  RegisterFakeKinds(core, &slow_log, FakeBehavior{.steps_to_notice = 4});
  core.SetThreadMax(std::min<std::uint32_t>(2, core.GetThreadMax()));
  const int running = core.GetThreadMax() >= 2 ? 2 : 1;

  // One completed result first.
  ASSERT_TRUE(core.BeginWriteArticle(Write(u"done", false)));
  ASSERT_TRUE(slow_log.WaitForFinished(1));
  while (core.IsProcessing()) std::this_thread::yield();
  ASSERT_EQ(core.GetCompleteTaskCount(), 1);

  slow_log.CloseGate();
  // running + 3 launches: running of them start at once and three stay queued.
  for (int i = 0; i < running + 3; ++i) ASSERT_TRUE(core.BeginWriteArticle(Write(u"s", false)));
  ASSERT_TRUE(slow_log.WaitForStarted(static_cast<std::size_t>(1 + running)));

  core.StopAllTasks();
  // Every running task returned before the stop did, and nothing is left.
  EXPECT_EQ(slow_log.finished(), 1 + running);
  EXPECT_EQ(slow_log.destroyed(), 1 + running + 3);
  EXPECT_EQ(core.GetTaskCount(), 0);
  EXPECT_FALSE(core.IsProcessing());
  EXPECT_FALSE(core.IsCancelRequested(nullptr));

  // The core is normal again.
  slow_log.OpenGate();
  ASSERT_TRUE(core.BeginWriteArticle(Write(u"after", false)));
  ASSERT_TRUE(slow_log.WaitForFinished(2 + running));
  while (core.IsProcessing()) std::this_thread::yield();
  // The result held before the stop is gone; only the new write's result is popped.
  EXPECT_EQ(PopAllTexts(core), std::vector<std::u16string>{u"after"});
}

TEST_F(TaskSchedulerTest, TaskStoppedByStopAllTasksIsNotCancelled) {
  class Probe : public Task {
   public:
    explicit Probe(bool* saw_cancelled) : Task(kTaskTypeWriteArticle), seen_(saw_cancelled) {}
    void Run(TaskManagerAbstract* core) override {
      while (!core->IsCancelRequested(this))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *seen_ = IsCancelled();
    }

   private:
    bool* seen_;
  };
  // Starts true so the check proves Run wrote false: StopAllTasks made IsCancelRequested answer
  // true without marking the task itself cancelled.
  bool saw_cancelled = true;
  AppCore core;
  core.task_factories().Register<WriteArticleRequest>([&](WriteArticleRequest&&) {
    return std::unique_ptr<Task>(std::make_unique<Probe>(&saw_cancelled));
  });
  ASSERT_TRUE(core.BeginWriteArticle({}));
  while (core.GetRunningTaskCount() == 0) std::this_thread::yield();
  core.StopAllTasks();
  EXPECT_FALSE(saw_cancelled);
}

TEST(TaskThreadStartTest, TaskWhoseThreadCannotStartStaysQueuedAndRunsLater) {
  std::atomic<int> refusals{2};
  AppCore core([&refusals](std::function<void()> body) {
    // fetch_sub returns the old value, so the first two thread starts throw (2 and 1 are above 0)
    // and every later one succeeds.
    if (refusals.fetch_sub(1) > 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  });
  FakeTaskLog log;
  RegisterFakeKinds(core, &log);
  ASSERT_TRUE(core.BeginWriteArticle(Write(u"a", false)));
  ASSERT_TRUE(core.BeginWriteArticle(Write(u"b", false)));
  // Nothing counts as running without a thread.
  EXPECT_EQ(core.GetRunningTaskCount(), 0);
  EXPECT_EQ(core.GetQueuedTaskCount(), 2);
  EXPECT_TRUE(core.IsProcessing());

  core.StartPendingTasks();
  ASSERT_TRUE(log.WaitForFinished(2));
  while (core.IsProcessing()) std::this_thread::yield();
  std::vector<std::u16string> popped = PopAllTexts(core);
  // Sorted, since both may run at once and finish in either order.
  std::sort(popped.begin(), popped.end());
  EXPECT_EQ(popped, (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(AppCoreDestructorTest, DestroyingTheCoreStopsAndJoinsRunningTasks) {
  FakeTaskLog log;
  log.CloseGate();
  auto core = std::make_unique<AppCore>();
  RegisterFakeKinds(*core, &log, FakeBehavior{.steps_to_notice = 2});
  const int launched = static_cast<int>(core->GetThreadMax()) + 3;
  for (int i = 0; i < launched; ++i) ASSERT_TRUE(core->BeginWriteArticle(Write(u"d", false)));
  ASSERT_TRUE(log.WaitForStarted(core->GetThreadMax()));
  // Destroying the core returns only after each started task finished, and it deletes every
  // launched task, queued ones included.
  core.reset();
  EXPECT_EQ(log.finished(), static_cast<int>(log.started().size()));
  EXPECT_EQ(log.destroyed(), launched);
}

TEST(AppCoreDestructorTest, ManyCoresComingAndGoingWithTasksInFlight) {
  FakeTaskLog log;
  for (int round = 0; round < 20; ++round) {
    AppCore core;
    RegisterFakeKinds(core, &log, FakeBehavior{.work_steps = 1});
    // Even-numbered launches carry the priority flag; at most one result is popped, and whether
    // one had finished yet is not checked.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(core.BeginWriteArticle(Write(u"r", i % 2 == 0)));
    TaskResult result;
    core.PopTaskResult(result);
  }
  // 20 rounds of 5: every task is deleted by the end of its round, whatever state it was in.
  EXPECT_EQ(log.destroyed(), 100);
}

}  // namespace
}  // namespace quorvane
