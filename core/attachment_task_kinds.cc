/*
 * Registers factories for two request types. Each SaveAttachRequest becomes a SaveAttachTask that
 * holds one SaveAttachTurns object, shared by every save made through this registration. Each
 * LoadImageRequest becomes a LoadImageTask.
 */
#include "core/attachment_task_kinds.h"

#include <memory>
#include <utility>

#include "core/load_image_task.h"
#include "core/save_attach_task.h"
#include "core/save_attach_turns.h"
#include "core/task_factories.h"

namespace quorvane {

void RegisterAttachmentTaskKinds(TaskFactories& factories) {
  auto turns = std::make_shared<SaveAttachTurns>();
  factories.Register<SaveAttachRequest>([turns](SaveAttachRequest&& request) {
    return std::make_unique<SaveAttachTask>(std::move(request), turns);
  });
  factories.Register<LoadImageRequest>([](LoadImageRequest&& request) {
    return std::make_unique<LoadImageTask>(std::move(request));
  });
}

}  // namespace quorvane
