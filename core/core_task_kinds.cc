#include "core/core_task_kinds.h"

#include "core/task_factories.h"

namespace quorvane {

// The entry and attachment kinds add their factories here as they arrive.
void RegisterCoreTaskKinds(TaskFactories& /*factories*/) {}

}  // namespace quorvane
