#include "export/export_writing.h"

#include "common/file_system.h"
#include "export/export_dates.h"
#include "export/export_names.h"
#include "export/export_reading.h"

namespace quorvane {

bool MakeOutputFolder(ExportRun& run, const std::string& folder) {
  if (CreateDirectoriesLongPath(folder, /*parent_only=*/false, nullptr)) return true;
  run.Line("- [${Fail}] ${IncorrectFolder}\n\n");
  run.status = kExportWriteError;
  return false;
}

std::optional<ExportNames> PrepareOneFile(ExportRun& run, std::string_view extension) {
  const std::string& folder = run.settings().output_folder;
  if (!MakeOutputFolder(run, folder)) return std::nullopt;
  ExportNames names{folder, StampText(LocalDateTimeNow())};
  switch (ProbeName(names.OneFile(extension))) {
    case NameState::kMissing:
      return names;
    case NameState::kTaken:
      run.Line("- [${Fail}] ${AlreadyExists}\n\n");
      run.status = kExportExists;
      return std::nullopt;
    case NameState::kUnknown:
      break;
  }
  run.Line("- [${Fail}] ${WriteError}\n\n");
  run.status = kExportWriteError;
  return std::nullopt;
}

bool OneExportFile::WriteEntry(std::string_view bytes, const std::string& shown) {
  if (!file_.Write(bytes)) {
    ++run_.failed;
    run_.Line("  - [${Fail}] <" + shown + ">\n");
    write_failed_ = true;
    return false;
  }
  ++run_.succeeded;
  ++written_;
  run_.Line("  + [${Succeed}] <" + shown + ">\n");
  return true;
}

bool OneExportFile::Finish(std::string_view trailer) {
  bool placed = false;
  if (run_.read_failed()) {
    file_.Abandon();
    CountAsFailed(run_, written_);
  } else if (write_failed_ || (!trailer.empty() && !file_.Write(trailer))) {
    file_.Abandon();
    CountAsFailed(run_, written_);
    run_.Line(write_error_line_);
    run_.status = kExportWriteError;
  } else if (file_.is_open()) {
    switch (file_.Finish()) {
      case ExportFile::Outcome::kPlaced:
        placed = true;
        break;
      case ExportFile::Outcome::kNameTaken:
        CountAsFailed(run_, written_);
        run_.Line("- [${Fail}] ${AlreadyExists}\n\n");
        run_.status = kExportExists;
        break;
      case ExportFile::Outcome::kFailed:
        CountAsFailed(run_, written_);
        run_.Line(write_error_line_);
        run_.status = kExportWriteError;
        break;
    }
  }
  run_.Line("\n");
  return placed;
}

bool DayExportFile::Open(const std::string& path, std::string_view header) {
  if (file_.Open(path) && (header.empty() || file_.Write(header))) return true;
  ++run_.failed;
  run_.Line("  - [${Fail}] " + name_ + "\n");
  return false;
}

bool DayExportFile::WriteEntry(std::string_view bytes, const std::string& shown) {
  if (!file_.Write(bytes)) {
    CountAsFailed(run_, written_);
    ++run_.failed;
    run_.Line("  - [${Fail}] " + name_ + "\n");
    return false;
  }
  ++run_.succeeded;
  ++written_;
  run_.Line("  + [${Succeed}] <" + shown + ">\n");
  return true;
}

void DayExportFile::Finish(std::string_view trailer) {
  const ExportFile::Outcome outcome =
      trailer.empty() || file_.Write(trailer) ? file_.Finish() : ExportFile::Outcome::kFailed;
  if (outcome == ExportFile::Outcome::kPlaced) return;
  CountAsFailed(run_, written_);
  run_.Line(outcome == ExportFile::Outcome::kNameTaken ? "- [${Fail}] " + name_ + "\n"
                                                       : "  - [${Fail}] " + name_ + "\n");
}

}  // namespace quorvane
