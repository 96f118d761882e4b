/*
 * Exercises TaskLists on its own with fake tasks that carry labels, flags, types and keys. Tests
 * that need running or completed tasks fill those lists directly. The cases pin priority placement
 * in the queue and the completed list, MoveToFront, the three removal scopes with and without
 * keep_completed, matching by type and key, and exact TaskKey comparison.
 */
#include "core/task_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fake_tasks_for_test.h"

namespace quorvane {
namespace {

using testing_fakes::FakeTask;
using testing_fakes::FakeTaskLog;

class TaskListsTest : public ::testing::Test {
 protected:
  // Sets the task's own flag; the Enqueue argument is passed separately, so the two can differ.
  std::unique_ptr<Task> Make(std::u16string label, bool priority = false,
                             TaskType type = kTaskTypeUserProfile) {
    auto task = std::make_unique<FakeTask>(type, &log_, std::move(label));
    task->SetPriorityForTest(priority);
    return task;
  }

  // Fills the three lists directly: [q1 q2 q3], [r1 r2], [c1 c2].
  void FillThreeLists(TaskType type = kTaskTypeUserProfile) {
    // Bypasses Enqueue and FileCompleted, so placement rules play no part in the starting lists.
    for (auto label : {u"q1", u"q2", u"q3"}) lists_.Append(Make(label, false, type));
    for (auto label : {u"r1", u"r2"}) lists_.running().push_back(Make(label, false, type));
    for (auto label : {u"c1", u"c2"}) lists_.completed().push_back(Make(label, false, type));
  }

  static std::vector<std::u16string> Labels(const TaskList& list) {
    std::vector<std::u16string> labels;
    for (const auto& task : list) labels.push_back(static_cast<const FakeTask&>(*task).label());
    return labels;
  }

  static std::vector<bool> Cancelled(const TaskList& list) {
    std::vector<bool> flags;
    for (const auto& task : list) flags.push_back(task->IsCancelled());
    return flags;
  }

  FakeTaskLog log_;
  TaskLists lists_;
};

using LabelList = std::vector<std::u16string>;

// Trace: a first; p1 before a; b appended; p2 before a, after p1. arg-only is unflagged but is
// placed by its true argument, before a and after p2: p1 p2 arg-only a b.
TEST_F(TaskListsTest, PriorityEnqueueGoesBeforeFirstQueuedTaskWithoutFlag) {
  lists_.Enqueue(Make(u"a"), false);
  lists_.Enqueue(Make(u"p1", true), true);
  lists_.Enqueue(Make(u"b"), false);
  lists_.Enqueue(Make(u"p2", true), true);
  // The position follows the argument; the comparison the queued flags.
  lists_.Enqueue(Make(u"arg-only", false), true);
  EXPECT_EQ(Labels(lists_.queued()), (LabelList{u"p1", u"p2", u"arg-only", u"a", u"b"}));

  TaskLists all_flagged;
  // With every queued task flagged there is no unflagged task to go before, so each is appended.
  all_flagged.Enqueue(Make(u"x", true), true);
  all_flagged.Enqueue(Make(u"y", true), true);
  EXPECT_EQ(Labels(all_flagged.queued()), (LabelList{u"x", u"y"}));
}

TEST_F(TaskListsTest, CompletedFilingPutsFlaggedResultsAheadOfOthers) {
  // The completed list follows the same rule: a, then p1 before a, b at the end, and p2 before a,
  // after p1.
  lists_.FileCompleted(Make(u"a"));
  lists_.FileCompleted(Make(u"p1", true));
  lists_.FileCompleted(Make(u"b"));
  lists_.FileCompleted(Make(u"p2", true));
  EXPECT_EQ(Labels(lists_.completed()), (LabelList{u"p1", u"p2", u"a", u"b"}));
}

TEST_F(TaskListsTest, MoveToFrontOvertakesEveryQueuedTask) {
  lists_.Enqueue(Make(u"p", true), true);
  lists_.Enqueue(Make(u"a"), false);
  lists_.Enqueue(Make(u"b"), false);
  auto b = TaskLists::FindFirst(lists_.queued(), [](const Task& t) {
    return static_cast<const FakeTask&>(t).label() == u"b";
  });
  // b overtakes p even though p carries the flag.
  lists_.MoveToFront(b);
  EXPECT_EQ(Labels(lists_.queued()), (LabelList{u"b", u"p", u"a"}));
}

TEST_F(TaskListsTest, RemovalScopes) {
  struct Case {
    const char* name;
    RemovalScope scope;
    bool keep_completed;
    LabelList queued;
    std::vector<bool> running_cancelled;
    LabelList completed;
  };
  // kFirstOfEachList hits q1, r1 and c1. kFirstFound hits only q1, because the queued list has a
  // match and the search stops there.
  const Case cases[] = {
      {"all", RemovalScope::kAll, false, {}, {true, true}, {}},
      {"all keeping results", RemovalScope::kAll, true, {}, {true, true}, {u"c1", u"c2"}},
      {"first of each list",
       RemovalScope::kFirstOfEachList,
       false,
       {u"q2", u"q3"},
       {true, false},
       {u"c2"}},
      {"first found",
       RemovalScope::kFirstFound,
       false,
       {u"q2", u"q3"},
       {false, false},
       {u"c1", u"c2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same three lists, so no case sees another's removals.
    lists_.Clear();
    FillThreeLists();
    lists_.Remove(OfType(kTaskTypeUserProfile), c.scope, c.keep_completed);
    EXPECT_EQ(Labels(lists_.queued()), c.queued);
    // Running tasks are never deleted here: their worker still runs them.
    EXPECT_EQ(Labels(lists_.running()), (LabelList{u"r1", u"r2"}));
    EXPECT_EQ(Cancelled(lists_.running()), c.running_cancelled);
    EXPECT_EQ(Labels(lists_.completed()), c.completed);
  }
}

// First only r is cancelled and c survives, because running is searched before completed. Once
// running is emptied, the same call erases c.
TEST_F(TaskListsTest, FirstFoundLooksInQueuedThenRunningThenCompleted) {
  lists_.running().push_back(Make(u"r"));
  lists_.completed().push_back(Make(u"c"));
  lists_.Remove(OfType(kTaskTypeUserProfile), RemovalScope::kFirstFound);
  EXPECT_EQ(Cancelled(lists_.running()), std::vector<bool>{true});
  EXPECT_EQ(Labels(lists_.completed()), LabelList{u"c"});

  lists_.running().clear();
  lists_.Remove(OfType(kTaskTypeUserProfile), RemovalScope::kFirstFound);
  EXPECT_TRUE(lists_.completed().empty());
}

TEST_F(TaskListsTest, RemovalTouchesOnlyMatchingTasks) {
  FillThreeLists(kTaskTypeSearch);
  lists_.Append(
      std::make_unique<FakeTask>(kTaskTypeWordGraph, &log_, u"key-a", TaskKey{.text = u"a"}));
  lists_.Append(
      std::make_unique<FakeTask>(kTaskTypeWordGraph, &log_, u"key-b", TaskKey{.text = u"b"}));
  // Only key-a matches. No task has type kTaskTypeSearchFile, so the second call changes nothing,
  // and all 8 remaining tasks are counted.
  lists_.Remove(OfTypeWithKey(kTaskTypeWordGraph, {.text = u"a"}), RemovalScope::kAll);
  lists_.Remove(OfType(kTaskTypeSearchFile), RemovalScope::kAll);
  EXPECT_EQ(Labels(lists_.queued()), (LabelList{u"q1", u"q2", u"q3", u"key-b"}));
  EXPECT_EQ(Cancelled(lists_.running()), (std::vector<bool>{false, false}));
  EXPECT_EQ(lists_.size(), 3u + 1u + 2u + 2u);
}

// Keys compare field by field, with no case folding and no path normalization.
TEST(TaskKeyTest, KeysCompareTextsExactlyAndEveryField) {
  EXPECT_EQ((TaskKey{.text = u"a"}), (TaskKey{.text = u"a"}));
  EXPECT_NE((TaskKey{.text = u"a"}), (TaskKey{.text = u"A"}));
  EXPECT_NE((TaskKey{.text = u"C:/x"}), (TaskKey{.text = u"C:\\x"}));
  EXPECT_NE((TaskKey{.text = u"p", .year = 2024, .month = 1, .day = 2}),
            (TaskKey{.text = u"p", .year = 2024, .month = 1, .day = 3}));
  EXPECT_NE((TaskKey{.text = u"g", .second_text = u"u1"}),
            (TaskKey{.text = u"g", .second_text = u"u2"}));
}

}  // namespace
}  // namespace quorvane
