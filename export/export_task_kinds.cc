#include "export/export_task_kinds.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/task_factories.h"
#include "core/task_requests.h"
#include "export/download_json_task.h"
#include "export/export_task.h"
#include "export/input_emulate_task.h"
#include "export/load_text_file_task.h"
#include "export/rescue_user_enumeration_task.h"

namespace quorvane {

void RegisterExportTaskKinds(TaskFactories& factories, UtilityJobLinks links) {
  factories.Register<ExportRequest>(
      [](ExportRequest&& request) { return std::make_unique<ExportTask>(std::move(request)); });
  factories.Register<LoadTextFileRequest>([](LoadTextFileRequest&& request) {
    return std::make_unique<LoadTextFileTask>(std::move(request));
  });
  factories.Register<DownloadJsonRequest>([online = links.online](DownloadJsonRequest&& request) {
    return std::make_unique<DownloadJsonTask>(std::move(request), online);
  });
  factories.Register<InputEmulateRequest>(
      [input = links.input, ticks = links.ticks](InputEmulateRequest&& request) {
        std::vector<InputEvent> events;
        if (request.events != nullptr) events = ParseInputEvents(*request.events);
        return std::make_unique<InputEmulateTask>(std::move(events), input, ticks);
      });
  factories.Register<RescueUserEnumerationRequest>(
      [trash = links.trash_folders](RescueUserEnumerationRequest&& request) {
        return std::make_unique<RescueUserEnumerationTask>(std::move(request), trash);
      });
}

}  // namespace quorvane
