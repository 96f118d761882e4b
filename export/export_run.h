// What the four writers of an export share while they run: the settings,
// the output lines, the counters and the status, and the word filter.
#ifndef VELMORA_EXPORT_EXPORT_RUN_H_
#define VELMORA_EXPORT_EXPORT_RUN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_dates.h"

namespace quorvane {

class ExportTask;
class TaskManagerAbstract;

// Entries whose text contains none of `include` (when it has words), or
// any of `exclude`, are left out; words are found as plain byte strings,
// and an empty word is in every text.
struct WordFilter {
  std::vector<std::string> include;
  std::vector<std::string> exclude;

  bool Excludes(std::string_view text) const;
};

struct ExportSettings {
  std::u16string database_path;
  std::string output_folder;  // UTF-8, as the page gave it
  std::u16string format;
  ExportDateRange range;
  WordFilter filter;
  bool one_file = false;
};

// Status values a run can end with (Windows error numbers).
inline constexpr std::int32_t kExportNoDatabase = 2;
inline constexpr std::int32_t kExportWriteError = 5;
inline constexpr std::int32_t kExportOutOfMemory = 14;
inline constexpr std::int32_t kExportFileError = 29;
inline constexpr std::int32_t kExportReadError = 110;
inline constexpr std::int32_t kExportExists = 183;

class ExportRun {
 public:
  ExportRun(ExportTask& task, TaskManagerAbstract& core);

  const ExportSettings& settings() const;
  TaskManagerAbstract& core() { return core_; }

  // Output lines are UTF-8 here and UTF-16 for the page.
  void Line(std::string_view utf8);

  bool Cancelled();

  // Ends the run with a read failure: the status, and the writers stop.
  void ReadFailed();
  bool read_failed() const { return read_failed_; }

  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
  std::uint64_t excluded = 0;
  // The last status set wins.
  std::int32_t status = 0;

 private:
  ExportTask& task_;
  TaskManagerAbstract& core_;
  bool read_failed_ = false;
};

// The four writers. Each looks the diary up under the database mutex and
// holds that mutex until its last statement (the attachment copy included).
void ExportJsonOneFile(ExportRun& run);
void ExportJsonPerDay(ExportRun& run);
void ExportTextOneFile(ExportRun& run);
void ExportTextPerDay(ExportRun& run);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_RUN_H_
