/*
 * Installs the text-analysis pieces into one AppCore: a MeCab-based category analyzer, and, for
 * each word-analysis request type, a factory that turns a request into its task object. The search
 * kinds go into the same factory table through their own registration call.
 */
#include "analysis/analysis_kinds.h"

#include <memory>
#include <utility>

#include "analysis/article_category_task.h"
#include "analysis/auto_complete_task.h"
#include "analysis/category_analysis.h"
#include "analysis/recent_tags_task.h"
#include "analysis/related_words_task.h"
#include "analysis/search_task_kinds.h"
#include "analysis/trend_words_task.h"
#include "analysis/user_profile_task.h"
#include "analysis/word_graph_task.h"
#include "core/app_core.h"

namespace quorvane {

namespace {

// Registers the factory that makes a TaskClass from its request.
template <typename TaskClass, typename Request>
void RegisterKind(AppCore& core) {
  // The factory is keyed by the request type. The lambda takes the request as an rvalue and moves
  // it straight into the task's constructor, so the task owns its request.
  core.task_factories().Register<Request>(
      [](Request&& request) { return std::make_unique<TaskClass>(std::move(request)); });
}

}  // namespace

void RegisterAnalysisKinds(AppCore& core) {
  core.SetCategoryAnalyzer(std::make_unique<MecabCategoryAnalyzer>());
  RegisterKind<ArticleCategoryTask, GetArticleCategoryRequest>(core);
  RegisterKind<AutoCompleteTask, AutoCompleteRequest>(core);
  RegisterKind<RelatedWordsTask, RelatedWordsRequest>(core);
  RegisterKind<TrendWordsTask, TrendWordsRequest>(core);
  RegisterKind<WordGraphTask, WordGraphRequest>(core);
  RegisterKind<RecentTagsTask, RecentTagsRequest>(core);
  RegisterKind<UserProfileTask, UserProfileRequest>(core);
  RegisterSearchTaskKinds(core.task_factories());
}

}  // namespace quorvane
