#include "export/export_task_kinds.h"

#include <memory>
#include <utility>

#include "core/task_factories.h"
#include "core/task_requests.h"
#include "export/export_task.h"

namespace quorvane {

void RegisterExportTaskKinds(TaskFactories& factories) {
  factories.Register<ExportRequest>(
      [](ExportRequest&& request) { return std::make_unique<ExportTask>(std::move(request)); });
}

}  // namespace quorvane
