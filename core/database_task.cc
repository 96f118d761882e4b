/*
 * The base task fills the result with its path, first request text and tag; Run does nothing.
 */
#include "core/database_task.h"

#include "core/task_result.h"

namespace quorvane {

void DatabaseTask::Run(TaskManagerAbstract* /*core*/) {}

bool DatabaseTask::FillResult(TaskResult& result) {
  result.filepath = path_;
  result.loadAs = request_first_;
  result.tag = request_second_;
  return true;
}

}  // namespace quorvane
