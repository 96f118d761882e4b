// Task results, progress and output text of AppCore, as the page polls them.
#include <utility>

#include "core/app_core.h"

namespace quorvane {

bool AppCore::PopTaskResult(TaskResult& result) {
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    TaskList& completed = tasks_.completed();
    if (completed.empty()) return false;
    Task& task = *completed.front();
    // FillResult answers whether the task has handed out everything. An image with slices left
    // stays first, so the next call continues it.
    const bool handed_out = task.FillResult(result);
    const TaskTypeInfo* info = FindTaskType(task.type());
    // Type and status are copied only for kinds whose type info asks for them; otherwise `result`
    // keeps what FillResult set.
    if (info != nullptr && info->result_has_type) result.type = task.type();
    if (info != nullptr && info->result_has_status) result.error = task.status();
    if (handed_out) completed.pop_front();
  }
  // True even when the task stays first. A scheduling pass follows, outside the lock.
  StartPendingTasks();
  return true;
}

TaskProgress AppCore::GetProgressOf(TaskType type) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  // The first match in the order FindInOrder searches; kNoTaskProgress when no task of the kind
  // exists.
  const Task* task = tasks_.FindInOrder(OfType(type));
  return task == nullptr ? kNoTaskProgress : task->GetProgress();
}

TaskProgress AppCore::GetSaveAttachProgress() { return GetProgressOf(kTaskTypeSaveAttach); }

TaskProgress AppCore::GetWriteArticleProgress() { return GetProgressOf(kTaskTypeWriteArticle); }

bool AppCore::IsWriteArticleComplete() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  const TaskMatch write = OfType(kTaskTypeWriteArticle);
  // A queued write is not complete, and a running one answers for itself. With neither, even when
  // one sits completed, the write counts as complete.
  if (TaskLists::FindFirst(tasks_.queued(), write) != tasks_.queued().end()) return false;
  auto running = TaskLists::FindFirst(tasks_.running(), write);
  if (running != tasks_.running().end()) return (*running)->IsWriteComplete();
  return true;
}

std::u16string AppCore::GetDeleteImportOutputText() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  const TaskMatch match = OfType(kTaskTypeDeleteImport);
  const TaskMatch running_match = [&](const Task& task) {
    return match(task) && !task.IsCancelled();
  };
  // Looks in the queued list, then among running tasks that are not cancelled, then in the
  // completed list, and copies the text without taking it.
  if (auto it = TaskLists::FindFirst(tasks_.queued(), match); it != tasks_.queued().end()) {
    return (*it)->CopyOutputText();
  }
  if (auto it = TaskLists::FindFirst(tasks_.running(), running_match);
      it != tasks_.running().end()) {
    return (*it)->CopyOutputText();
  }
  if (auto it = TaskLists::FindFirst(tasks_.completed(), match); it != tasks_.completed().end()) {
    return (*it)->CopyOutputText();
  }
  return {};
}

// Completed tasks are not read: what they still hold goes out with their result.
std::u16string AppCore::PopOutputLinesOf(TaskType type, std::int64_t count) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  const TaskMatch match = OfType(type);
  const TaskMatch running_match = [&](const Task& task) {
    return match(task) && !task.IsCancelled();
  };
  if (auto it = TaskLists::FindFirst(tasks_.queued(), match); it != tasks_.queued().end()) {
    // The lines returned are taken off the task, so a later call does not return them again.
    return (*it)->PopOutputLines(count);
  }
  if (auto it = TaskLists::FindFirst(tasks_.running(), running_match);
      it != tasks_.running().end()) {
    return (*it)->PopOutputLines(count);
  }
  return {};
}

std::u16string AppCore::GetExportOutputText(std::int64_t count) {
  return PopOutputLinesOf(kTaskTypeExport, count);
}

std::u16string AppCore::GetImportOutputText(std::int64_t count) {
  return PopOutputLinesOf(kTaskTypeImportExecute, count);
}

}  // namespace quorvane
