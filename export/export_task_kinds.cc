#include "export/export_task_kinds.h"

#include "core/task_factories.h"

namespace quorvane {

void RegisterExportTaskKinds(TaskFactories& factories) {
  (void)factories;
}

}  // namespace quorvane
