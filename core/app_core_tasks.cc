// The scheduler and the workers of AppCore: one thread per started task, at
// most the thread limit running at once, every thread joined before the
// AppCore goes away.
#include <algorithm>
#include <system_error>
#include <utility>

#include "core/app_core.h"

namespace quorvane {

void AppCore::StartPendingTasks() {
  WorkerList finished;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    StartPendingTasksLocked();
    finished = TakeFinishedWorkersLocked();
  }
  JoinWorkers(finished);
}

void AppCore::StartPendingTasksLocked() {
  while (!stopping_ && tasks_.running().size() < thread_limit_ && !tasks_.queued().empty()) {
    Task* task = tasks_.queued().front().get();
    auto record = workers_.insert(workers_.end(), WorkerRecord{task, {}});
    try {
      record->thread = start_thread_([this, record, task] { RunTaskOnWorker(record, task); });
    } catch (const std::system_error&) {
      // No thread: the task stays first in the queue and is tried again by
      // the next scheduling, rather than being counted as running.
      workers_.erase(record);
      return;
    }
    // The worker cannot file the task before this hold of the mutex ends.
    tasks_.running().splice(tasks_.running().end(), tasks_.queued(), tasks_.queued().begin());
  }
}

AppCore::WorkerList AppCore::TakeFinishedWorkersLocked() {
  WorkerList finished;
  const std::thread::id self = std::this_thread::get_id();
  for (auto it = workers_.begin(); it != workers_.end();) {
    auto next = std::next(it);
    if (it->task == nullptr && it->thread.get_id() != self) {
      finished.splice(finished.end(), workers_, it);
    }
    it = next;
  }
  return finished;
}

void AppCore::JoinWorkers(WorkerList& workers) {
  for (WorkerRecord& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  workers.clear();
}

void AppCore::RunTaskOnWorker(WorkerList::iterator record, Task* task) {
  // The task moves to the running list in the hold of the mutex that starts
  // this thread, so from here on nothing but this worker deletes it.
  task->Run(this);

  WorkerList finished;
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    record->task = nullptr;
    TaskList& running = tasks_.running();
    auto it = std::find_if(running.begin(), running.end(),
                           [task](const auto& entry) { return entry.get() == task; });
    std::unique_ptr<Task> owned = std::move(*it);
    running.erase(it);
    if (owned->HasResult() && !owned->IsCancelled()) {
      tasks_.FileCompleted(std::move(owned));
    } else {
      owned.reset();
    }
    if (!stopping_) {
      StartPendingTasksLocked();
      finished = TakeFinishedWorkersLocked();
    }
    worker_done_.notify_all();
    // The last use of this AppCore by this thread: the page's thread may
    // destroy it as soon as the mutex is released, and joins this thread first.
  }
  JoinWorkers(finished);
}

void AppCore::StopAllTasks() {
  std::unique_lock<std::mutex> lock(task_mutex_);
  stopping_ = true;
  worker_done_.wait(lock, [this] { return tasks_.running().empty(); });
  // No task runs and none can start: every record's thread has filed its
  // task and is ending (or joining records it took before the stop).
  WorkerList workers = std::move(workers_);
  workers_.clear();
  lock.unlock();
  JoinWorkers(workers);
  lock.lock();
  stopping_ = false;
  tasks_.Clear();
}

void AppCore::SetThreadMax(std::uint32_t limit) {
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    thread_limit_ = (limit == 0 || limit > hardware_threads_) ? hardware_threads_ : limit;
  }
  StartPendingTasks();
}

std::int32_t AppCore::GetCompleteTaskCount() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return static_cast<std::int32_t>(tasks_.completed().size());
}

std::int32_t AppCore::GetQueuedTaskCount() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return static_cast<std::int32_t>(tasks_.queued().size());
}

std::int32_t AppCore::GetRunningTaskCount() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return static_cast<std::int32_t>(tasks_.running().size());
}

std::int32_t AppCore::GetTaskCount() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return static_cast<std::int32_t>(tasks_.size());
}

bool AppCore::IsProcessing() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return !tasks_.running().empty() || !tasks_.queued().empty();
}

std::int32_t AppCore::GetPopTaskType() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return tasks_.completed().empty() ? 0 : tasks_.completed().front()->type();
}

bool AppCore::IsInputEmulating() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return tasks_.Contains(OfType(kTaskTypeInputEmulate));
}

}  // namespace quorvane
