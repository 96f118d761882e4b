/*
 * Run state the writers share. It forwards UTF-8 output lines to the task as UTF-16, asks the core
 * whether this task is cancelled, and records a read failure with status 110 and a failure line.
 */
#include "export/export_run.h"

#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"
#include "export/export_task.h"

namespace quorvane {
namespace {

bool ContainsAny(std::string_view text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool WordFilter::Excludes(std::string_view text) const {
  // With include words, a text needs at least one of them, and any exclude word then removes it.
  // Example: include {"a"}, exclude {"b"}: "ab" is excluded, "a" is kept.
  if (!include.empty() && !ContainsAny(text, include)) return true;
  return !exclude.empty() && ContainsAny(text, exclude);
}

ExportRun::ExportRun(ExportTask& task, TaskManagerAbstract& core) : task_(task), core_(core) {}

const ExportSettings& ExportRun::settings() const { return task_.settings(); }

void ExportRun::Line(std::string_view utf8) { task_.AppendOutput(core_, Utf8ToWide(utf8)); }

bool ExportRun::Cancelled() { return core_.IsCancelRequested(&task_); }

void ExportRun::ReadFailed() {
  read_failed_ = true;
  status = kExportReadError;
  Line("- [${Fail}]\n");
}

}  // namespace quorvane
