/*
 * Copies each import call's arguments by position into a request record and hands it to the
 * matching launcher of the call's AppCore, answering undefined at once. The job runs later and
 * reports as a task. Argument kinds are read here without checks.
 */
#include "bridge/import_launcher_handlers.h"

#include <memory>

#include "bridge/import_page_values.h"
#include "core/app_core.h"
#include "core/task_requests.h"

namespace quorvane {

PageValue AppBeginImportAnalysis(AppCall& call) {
  call.core->BeginImportAnalysis({
      .paths = call.String(0),
      .extensions = call.String(1),
      .year = call.Int(2),
      .month = call.Int(3),
      .day = call.Int(4),
      .single_file_limit = call.Int(5),
      .multi_file_limit = call.Int(6),
      .report_line_limit = call.Int(7),
      .priority = call.Bool(8),
  });
  return PageValue();
}

PageValue AppBeginImportExecute(AppCall& call) {
  // Read before the request is built, so a missing appearance becomes a null pointer while a
  // present one is shared as an immutable copy.
  std::optional<TextAppears> appears = TextAppearsFromPage(call.Value(10));
  // The dominant result is always allocated, holding defaults when argument 9 is not an object.
  call.core->BeginImportExecute({
      .user_name = call.String(0),
      .path = call.String(1),
      .source_paths = call.String(2),
      .diary_extensions = call.String(3),
      .import_value = call.String(4),
      .year = call.Int(5),
      .month = call.Int(6),
      .day = call.Int(7),
      .kind = call.String(8),
      .dominant_result =
          std::make_shared<const DominantResult>(DominantResultFromPage(call.Value(9))),
      .text_appears = appears ? std::make_shared<const TextAppears>(*appears) : nullptr,
      .month_day_order = call.Bool(11),
      .image_extensions = call.String(12),
      .keyword_color_path = call.String(13),
      .priority = call.Bool(14),
  });
  return PageValue();
}

PageValue AppBeginDeleteImport(AppCall& call) {
  call.core->BeginDeleteImport({
      .path = call.String(0),
      .import_value = call.String(1),
      .priority = call.Bool(2),
  });
  return PageValue();
}

}  // namespace quorvane
