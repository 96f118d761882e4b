#include "analysis/analysis_kinds.h"

#include "core/app_core.h"

namespace quorvane {

void RegisterAnalysisKinds(AppCore& core) {
  (void)core;
}

}  // namespace quorvane
