#include "analysis/analysis_kinds.h"

#include <memory>
#include <utility>

#include "analysis/article_category_task.h"
#include "analysis/category_analysis.h"
#include "analysis/search_task_kinds.h"
#include "core/app_core.h"

namespace quorvane {

void RegisterAnalysisKinds(AppCore& core) {
  core.SetCategoryAnalyzer(std::make_unique<MecabCategoryAnalyzer>());
  core.task_factories().Register<GetArticleCategoryRequest>(
      [](GetArticleCategoryRequest&& request) {
        return std::make_unique<ArticleCategoryTask>(std::move(request));
      });
  RegisterSearchTaskKinds(core.task_factories());
}

}  // namespace quorvane
