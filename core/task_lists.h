// The queued, running and completed tasks of one AppCore, with the placement
// and removal rules the launchers and Exit/Cancel operations use. The lists
// own their tasks. Not locked itself: AppCore holds its task mutex around
// every call.
#ifndef VELMORA_CORE_TASK_LISTS_H_
#define VELMORA_CORE_TASK_LISTS_H_

#include <cstddef>
#include <functional>
#include <list>
#include <memory>

#include "core/task.h"

namespace quorvane {

using TaskList = std::list<std::unique_ptr<Task>>;
using TaskMatch = std::function<bool(const Task&)>;

// How many matches a removal acts on.
enum class RemovalScope {
  kAll,
  kFirstOfEachList,  // the first match in each of the three lists
  kFirstFound,       // the first match of the first list (queued, running, completed) that has one
};

class TaskLists {
 public:
  // Priority tasks go before the first queued task without the flag (in
  // launch order among themselves); the others at the end.
  void Enqueue(std::unique_ptr<Task> task, bool priority);
  void Append(std::unique_ptr<Task> task) { queued_.push_back(std::move(task)); }

  // Moves the queued task to the very front of the queue.
  void MoveToFront(TaskList::iterator queued_task);

  // Files a finished task: with the priority flag before the first completed
  // task without it, otherwise at the end.
  void FileCompleted(std::unique_ptr<Task> task);

  // Queued and completed matches are deleted (completed ones kept with
  // `keep_completed`), running matches cancelled; they stay until their
  // worker returns.
  void Remove(const TaskMatch& match, RemovalScope scope, bool keep_completed = false);

  // Deletes every task of the three lists.
  void Clear();

  // The first match of `list`, or end().
  static TaskList::iterator FindFirst(TaskList& list, const TaskMatch& match);
  // The first match in the queued, else running, else completed list; null when none.
  Task* FindInOrder(const TaskMatch& match);
  bool Contains(const TaskMatch& match) { return FindInOrder(match) != nullptr; }

  TaskList& queued() { return queued_; }
  TaskList& running() { return running_; }
  TaskList& completed() { return completed_; }

  std::size_t size() const { return queued_.size() + running_.size() + completed_.size(); }

 private:
  TaskList queued_;
  TaskList running_;
  TaskList completed_;
};

// Matches every task of `type`.
TaskMatch OfType(TaskType type);
// Matches the tasks of `type` whose key equals `key`.
TaskMatch OfTypeWithKey(TaskType type, TaskKey key);

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_LISTS_H_
