// What the JSON and plain-text writers share around their entries: the
// output folders, the one file's name, and the files themselves with the
// lines and counters that follow each entry and each file's fate. An entry
// counts as succeeded once written; a file that cannot be completed is not
// placed, and what it held counts as failed.
#ifndef VELMORA_EXPORT_EXPORT_WRITING_H_
#define VELMORA_EXPORT_EXPORT_WRITING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "export/export_file.h"
#include "export/export_names.h"
#include "export/export_run.h"

namespace quorvane {

// Makes `folder` and its parents; when it cannot, says so and ends the run
// with a write error.
bool MakeOutputFolder(ExportRun& run, const std::string& folder);

// The names of a one-file export stamped now, once its output folder is
// made and the file's name, with `extension`, is free; when either fails,
// says so, sets the status and gives nullopt.
std::optional<ExportNames> PrepareOneFile(ExportRun& run, std::string_view extension);

// The one file of a whole export.
class OneExportFile {
 public:
  // `write_error_line` tells a file lost to a write error.
  OneExportFile(ExportRun& run, std::string_view write_error_line)
      : run_(run), write_error_line_(write_error_line) {}

  ExportFile& file() { return file_; }
  bool write_failed() const { return write_failed_; }

  // Writes one entry, shown as `shown` in its line; false once the file is lost.
  bool WriteEntry(std::string_view bytes, const std::string& shown);
  // Writes `trailer` and places the file when every entry was read and
  // written, then ends the file's lines with a blank one; true when placed.
  bool Finish(std::string_view trailer);

 private:
  ExportRun& run_;
  std::string_view write_error_line_;
  ExportFile file_;
  std::uint64_t written_ = 0;
  bool write_failed_ = false;
};

// One day's file of a per-day export, named `name` in its lines.
class DayExportFile {
 public:
  DayExportFile(ExportRun& run, std::string name) : run_(run), name_(std::move(name)) {}

  // Opens the file and writes `header`; false, the file counted as failed,
  // when it cannot.
  bool Open(const std::string& path, std::string_view header);
  // Writes one entry, shown as `shown` in its line; false once the file is
  // lost, its entries then counted as failed.
  bool WriteEntry(std::string_view bytes, const std::string& shown);
  // Writes `trailer` and places the file.
  void Finish(std::string_view trailer);

 private:
  ExportRun& run_;
  std::string name_;
  ExportFile file_;
  std::uint64_t written_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_WRITING_H_
