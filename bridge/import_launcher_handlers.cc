#include "bridge/import_launcher_handlers.h"

#include "core/app_core.h"
#include "core/task_requests.h"

namespace quorvane {

PageValue AppBeginImportAnalysis(AppCall& call) {
  call.core->BeginImportAnalysis({
      .paths = call.String(0),
      .list = call.String(1),
      .year = call.Int(2),
      .month = call.Int(3),
      .day = call.Int(4),
      .number1 = call.Int(5),
      .number2 = call.Int(6),
      .number3 = call.Int(7),
      .priority = call.Bool(8),
  });
  return PageValue();
}

}  // namespace quorvane
