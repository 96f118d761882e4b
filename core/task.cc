#include "core/task.h"

namespace quorvane {

bool Task::FillResult(TaskResult& /*result*/) { return true; }

}  // namespace quorvane
