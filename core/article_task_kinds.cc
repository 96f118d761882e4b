/*
 * Registers with the task factories one builder per entry request kind. Each builder moves its
 * request into a new task of the matching class, so the factories can make write, day-load and
 * delete tasks.
 */
#include "core/article_task_kinds.h"

#include <memory>
#include <utility>

#include "core/delete_article_task.h"
#include "core/load_log_task.h"
#include "core/task_factories.h"
#include "core/write_article_task.h"

namespace quorvane {

void RegisterArticleTaskKinds(TaskFactories& factories) {
  factories.Register<WriteArticleRequest>([](WriteArticleRequest&& request) {
    return std::make_unique<WriteArticleTask>(std::move(request));
  });
  factories.Register<LoadLogRequest>([](LoadLogRequest&& request) {
    return std::make_unique<LoadLogTask>(std::move(request));
  });
  factories.Register<DeleteArticleRequest>([](DeleteArticleRequest&& request) {
    return std::make_unique<DeleteArticleTask>(std::move(request));
  });
}

}  // namespace quorvane
