/*
 * Registers the article task kinds, then the attachment task kinds, into the given factories.
 */
#include "core/core_task_kinds.h"

#include "core/article_task_kinds.h"
#include "core/attachment_task_kinds.h"
#include "core/task_factories.h"

namespace quorvane {

void RegisterCoreTaskKinds(TaskFactories& factories) {
  RegisterArticleTaskKinds(factories);
  RegisterAttachmentTaskKinds(factories);
}

}  // namespace quorvane
