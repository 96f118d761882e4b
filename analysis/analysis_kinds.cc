#include "analysis/analysis_kinds.h"

#include "analysis/search_task_kinds.h"
#include "core/app_core.h"

namespace quorvane {

void RegisterAnalysisKinds(AppCore& core) {
  RegisterSearchTaskKinds(core.task_factories());
}

}  // namespace quorvane
