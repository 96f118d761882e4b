/*
 * Registers one factory per search request type; each factory moves its request into a new task of
 * the matching kind.
 */
#include "analysis/search_task_kinds.h"

#include <memory>
#include <utility>

#include "analysis/search_file_task.h"
#include "analysis/search_task.h"
#include "analysis/search_word_task.h"
#include "core/task_factories.h"

namespace quorvane {

// Every factory leaves the task's tick at its default.
void RegisterSearchTaskKinds(TaskFactories& factories) {
  factories.Register<SearchRequest>([](SearchRequest&& request) {
    return std::make_unique<SearchTask>(std::move(request));
  });
  factories.Register<SearchFileRequest>([](SearchFileRequest&& request) {
    return std::make_unique<SearchFileTask>(std::move(request));
  });
  factories.Register<SearchWordRequest>([](SearchWordRequest&& request) {
    return std::make_unique<SearchWordTask>(std::move(request));
  });
}

}  // namespace quorvane
