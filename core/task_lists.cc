/*
 * Keeps AppCore's three task lists and applies the placement and removal rules to them. A priority
 * placement puts a task before the first one without the flag, which keeps flagged tasks in
 * arrival order at the head. Removal deletes matches from the queued and completed lists but only
 * cancels running ones, which stay until their worker returns.
 */
#include "core/task_lists.h"

#include <algorithm>
#include <utility>

namespace quorvane {
namespace {

// Returns end() when every task carries the flag, so a priority insert then appends.
TaskList::iterator FirstWithoutPriority(TaskList& list) {
  return std::find_if(list.begin(), list.end(), [](const auto& task) { return !task->priority(); });
}

// Deletes the matches of a queued or completed list; only the first with `first_only`.
void DeleteMatches(TaskList& list, const TaskMatch& match, bool first_only) {
  // erase hands back the next element, so the loop advances by itself only when nothing was
  // erased.
  for (auto it = list.begin(); it != list.end();) {
    if (match(**it)) {
      it = list.erase(it);
      if (first_only) return;
    } else {
      ++it;
    }
  }
}

void CancelMatches(TaskList& running, const TaskMatch& match, bool first_only) {
  for (auto& task : running) {
    if (match(*task)) {
      task->Cancel();
      if (first_only) return;
    }
  }
}

}  // namespace

void TaskLists::Enqueue(std::unique_ptr<Task> task, bool priority) {
  // The position follows the argument, but the scan reads the flags of the tasks already queued.
  // An unflagged task passed with priority true therefore still lands ahead of the unflagged ones.
  auto position = priority ? FirstWithoutPriority(queued_) : queued_.end();
  queued_.insert(position, std::move(task));
}

void TaskLists::MoveToFront(TaskList::iterator queued_task) {
  // splice relinks the node within the same list, so the task never leaves its unique_ptr and
  // other iterators stay valid.
  queued_.splice(queued_.begin(), queued_, queued_task);
}

void TaskLists::FileCompleted(std::unique_ptr<Task> task) {
  auto position = task->priority() ? FirstWithoutPriority(completed_) : completed_.end();
  completed_.insert(position, std::move(task));
}

void TaskLists::Remove(const TaskMatch& match, RemovalScope scope, bool keep_completed) {
  // Stops at the first list that holds a match. A queued match is erased; failing that, a running
  // one is cancelled; failing that, a completed one is erased unless kept.
  if (scope == RemovalScope::kFirstFound) {
    if (auto it = FindFirst(queued_, match); it != queued_.end()) {
      queued_.erase(it);
    } else if (auto run = FindFirst(running_, match); run != running_.end()) {
      (*run)->Cancel();
    } else if (!keep_completed) {
      if (auto done = FindFirst(completed_, match); done != completed_.end()) completed_.erase(done);
    }
    return;
  }
  const bool first_only = scope == RemovalScope::kFirstOfEachList;
  DeleteMatches(queued_, match, first_only);
  CancelMatches(running_, match, first_only);
  if (!keep_completed) DeleteMatches(completed_, match, first_only);
}

void TaskLists::Clear() {
  queued_.clear();
  running_.clear();
  completed_.clear();
}

TaskList::iterator TaskLists::FindFirst(TaskList& list, const TaskMatch& match) {
  return std::find_if(list.begin(), list.end(), [&](const auto& task) { return match(*task); });
}

Task* TaskLists::FindInOrder(const TaskMatch& match) {
  for (TaskList* list : {&queued_, &running_, &completed_}) {
    auto it = FindFirst(*list, match);
    if (it != list->end()) return it->get();
  }
  return nullptr;
}

TaskMatch OfType(TaskType type) {
  return [type](const Task& task) { return task.type() == type; };
}

TaskMatch OfTypeWithKey(TaskType type, TaskKey key) {
  return [type, key = std::move(key)](const Task& task) {
    return task.type() == type && task.Key() == key;
  };
}

}  // namespace quorvane
