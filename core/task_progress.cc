/*
 * Builds a progress record, percent by integer division: 1 of 3 gives 33.
 */
#include "core/task_progress.h"

namespace quorvane {

TaskProgress MakeTaskProgress(std::int64_t total, std::int64_t complete) {
  TaskProgress progress{total, complete, 0};
  if (total != 0) progress.percent = complete * 100 / total;
  return progress;
}

}  // namespace quorvane
