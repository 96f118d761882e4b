/*
 * Builds an export task from a page request, converting the folder, dates and words to UTF-8, then
 * runs the writer chosen by format and layout. Run brackets the writer with a header and a summary
 * of the counters. It maps out-of-memory to 14 and other exceptions to 29, then publishes the
 * run's status. Output lines collect in lines_, which the page drains through PopOutputLines or
 * FillResult.
 */
#include "export/export_task.h"

#include <exception>
#include <new>
#include <utility>

#include "common/case_fold.h"
#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

std::vector<std::string> Utf8Words(const std::vector<std::u16string>& words) {
  std::vector<std::string> utf8;
  utf8.reserve(words.size());
  for (const std::u16string& word : words) utf8.push_back(WideToUtf8(word));
  return utf8;
}

}  // namespace

ExportTask::ExportTask(ExportRequest request) : Task(kTaskTypeExport) {
  settings_.database_path = std::move(request.path);
  settings_.output_folder = WideToUtf8(request.folder);
  settings_.format = std::move(request.format);
  settings_.range = {WideToUtf8(request.earliest), WideToUtf8(request.latest)};
  settings_.filter = {Utf8Words(request.required_words), Utf8Words(request.excluded_words)};
  settings_.one_file = request.one_file;
}

void ExportTask::Run(TaskManagerAbstract* core) {
  ExportRun run(*this, *core);
  // bad_alloc derives from std::exception, so it is caught first to keep 14 apart from 29.
  try {
    run.Line("========== ${Exporting} ==========\n\n");
    RunWriter(run);
  } catch (const std::bad_alloc&) {
    run.status = kExportOutOfMemory;
  } catch (const std::exception&) {
    run.status = kExportFileError;
  }
  // The closing lines go out after a failure too; a failure to append them
  // has nowhere to be reported.
  try {
    run.Line("========== ${Complete} ==========\n");
    run.Line("  ${Succeed}: " + std::to_string(run.succeeded) + " / ");
    run.Line("  ${Fail}: " + std::to_string(run.failed) + " / ");
    run.Line("  ${Exclude}: " + std::to_string(run.excluded));
  } catch (const std::exception&) {
  }
  set_status(run.status);
}

void ExportTask::RunWriter(ExportRun& run) {
  const bool one_file = settings_.one_file;
  // The format is matched ignoring case, and one_file then picks the single-file or the per-day
  // writer.
  if (EqualsIgnoreCaseW(settings_.format, u"text")) {
    one_file ? ExportTextOneFile(run) : ExportTextPerDay(run);
  } else if (EqualsIgnoreCaseW(settings_.format, u"json")) {
    one_file ? ExportJsonOneFile(run) : ExportJsonPerDay(run);
  }
}

bool ExportTask::FillResult(TaskResult& result) {
  // Hands over every remaining line, emptying the buffer.
  result.text = lines_.TakeAll();
  return true;
}

std::u16string ExportTask::PopOutputLines(std::int64_t count) { return lines_.PopFront(count); }

void ExportTask::AppendOutput(TaskManagerAbstract& core, std::u16string line) {
  lines_.Append(core, std::move(line));
}

}  // namespace quorvane
