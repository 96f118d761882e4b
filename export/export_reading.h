// The reading side the writers share: the diary held under the database
// mutex for a writer's whole run, statements with the range bound, the
// list of days, and the step rule that turns a failed step into a failed run.
#ifndef VELMORA_EXPORT_EXPORT_READING_H_
#define VELMORA_EXPORT_EXPORT_READING_H_

#include <optional>
#include <string>
#include <vector>

#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"
#include "export/export_run.h"

struct sqlite3;

namespace quorvane {

// Takes the database mutex and looks the diary up under it, so the page
// cannot close the connection while the writer reads; released with the
// object.
class ExportDatabase {
 public:
  explicit ExportDatabase(ExportRun& run);

  // Null when the diary is not open (the run's status is then 2).
  sqlite3* db() const { return db_; }

 private:
  DatabaseLock lock_;
  sqlite3* db_;
};

enum class RowStep { kRow, kDone, kFailed };

// One step of a reading statement; a step that fails fails the run (110).
RowStep NextRow(ExportRun& run, SqlStatement& statement);

// True when the statement compiled and `bind` succeeded; otherwise the run
// has failed (110).
bool ReadyToRead(ExportRun& run, SqlStatement& statement, bool bound);

// `select` + the range condition + " ORDER BY date ASC;", the range bound.
std::string RangeStatement(const ExportRun& run, const std::string& select);

// The distinct days (DATE(date)) within the range, in date order, NULL days
// left out; nothing when the reading failed or was cancelled before the end
// (a cancelled list is what was read so far).
std::optional<std::vector<std::string>> ListDays(ExportRun& run, sqlite3* db);

// Entries counted as written into a file that was not placed after all.
void CountAsFailed(ExportRun& run, std::uint64_t written);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_READING_H_
