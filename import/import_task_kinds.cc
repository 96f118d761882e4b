/*
 * Registers a factory for each of the three import request types (analysis, execute, delete) with
 * the given TaskFactories. A request of one of these types then becomes its matching import task,
 * which the factory returns as a std::unique_ptr<Task>.
 */
#include "import/import_task_kinds.h"

#include <memory>

#include "core/task_factories.h"
#include "core/task_requests.h"
#include "import/delete_import_task.h"
#include "import/import_analysis_task.h"
#include "import/import_execute_task.h"

namespace quorvane {

void RegisterImportTaskKinds(TaskFactories& factories) {
  // Each Register call is keyed by the request type given as its template argument, and its lambda
  // builds the one task class for that request.
  factories.Register<ImportAnalysisRequest>(
      [](ImportAnalysisRequest&& request) -> std::unique_ptr<Task> {
        return std::make_unique<ImportAnalysisTask>(request);
      });
  factories.Register<ImportExecuteRequest>(
      [](ImportExecuteRequest&& request) -> std::unique_ptr<Task> {
        return std::make_unique<ImportExecuteTask>(request);
      });
  factories.Register<DeleteImportRequest>(
      [](DeleteImportRequest&& request) -> std::unique_ptr<Task> {
        return std::make_unique<DeleteImportTask>(request);
      });
}

}  // namespace quorvane
