// The base of every background job. A launcher of AppCore builds the task on
// the page's thread, a worker thread runs it once, and the page takes its
// result through PopTaskResult. What the core reads of a particular kind (its
// result fields, its key, its progress and output) it asks through the
// virtual functions below, so kinds of higher subsystems plug in without the
// core knowing their classes.
#ifndef VELMORA_CORE_TASK_H_
#define VELMORA_CORE_TASK_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "core/task_progress.h"
#include "core/task_type.h"

namespace quorvane {

class AppCore;
class TaskManagerAbstract;
struct TaskResult;

// What a launcher or an Exit/Cancel operation compares to find a task of a
// kind. A kind fills the fields its key has and leaves the others empty:
// a key text alone (a query, a first text, a search key, a data file's path);
// a guid and a user name (an attachment image); a database path and a day
// (the entries of a day).
struct TaskKey {
  std::u16string text{};
  std::u16string second_text{};
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;

  bool operator==(const TaskKey&) const = default;
};

class Task {
 public:
  explicit Task(TaskType type) : type_(type) {}
  virtual ~Task() = default;

  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // Asks the task to stop; it notices through IsCancelRequested. Kinds with
  // an abort flag of their own override this and call it too. The core calls
  // it under the task mutex, so it must not take that mutex.
  virtual void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool IsCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  // Whether a task that finishes without being cancelled keeps its result.
  virtual bool HasResult() const { return true; }

  // The work, on a worker thread with no lock held. Polls
  // core->IsCancelRequested(this) between units of work and returns early
  // with what it has; records its outcome in status and its own members.
  // Catches what it can raise.
  virtual void Run(TaskManagerAbstract* core) = 0;

  // Writes this finished task's result fields into `result` (the core writes
  // `type` and `error` itself, after this call). Returns false while more
  // remains to be handed out: the task then stays first in the completed list
  // and the next pop calls this again. Called under the task mutex.
  virtual bool FillResult(TaskResult& result);

  // The key that the launchers and Exit/Cancel operations of this kind
  // compare; empty for kinds without one.
  virtual TaskKey Key() const { return {}; }

  // Progress of a long save or write; called under the task mutex.
  virtual TaskProgress GetProgress() const { return MakeTaskProgress(0, 0); }

  // Whether an entry write has finished its work (set by the task under the
  // task mutex); called under the task mutex.
  virtual bool IsWriteComplete() const { return false; }

  // Up to `count` of the oldest output lines, removed and joined (0 none,
  // negative all); called under the task mutex.
  virtual std::u16string PopOutputLines(std::int64_t /*count*/) { return {}; }

  // A copy of the whole output text; called under the task mutex.
  virtual std::u16string CopyOutputText() const { return {}; }

  TaskType type() const { return type_; }
  bool priority() const { return priority_; }
  std::int32_t status() const { return status_; }

 protected:
  void set_status(std::int32_t status) { status_ = status; }
  // The launcher sets the flag by the kind's rule before queueing.
  void set_priority(bool priority) { priority_ = priority; }

 private:
  friend class AppCore;

  const TaskType type_;
  bool priority_ = false;
  // Written by Run on the worker; read by the core once the task is filed.
  std::int32_t status_ = 0;
  // Atomic so that a task may also test it outside the task mutex.
  std::atomic<bool> cancelled_{false};
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_H_
