/*
 * Reading helpers the export writers share. An ExportDatabase holds the database lock for its
 * lifetime. Statements are built from a select plus the range clause and date ordering. Any failed
 * compile, bind or step marks the run as a read failure, and ListDays drives that pattern to
 * collect the days in range.
 */
#include "export/export_reading.h"

#include <sqlite3.h>

#include "common/stored_literal.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectDays("SELECT DISTINCT DATE(date) FROM logs");
constexpr StoredLiteral kOrderByDate(" ORDER BY date ASC;");

}  // namespace

// lock_ is declared before db_, so the diary is looked up with the mutex already held.
ExportDatabase::ExportDatabase(ExportRun& run)
    : lock_(run.core()), db_(run.core().GetDatabaseLocked(run.settings().database_path)) {
  if (db_ == nullptr) run.status = kExportNoDatabase;
}

RowStep NextRow(ExportRun& run, SqlStatement& statement) {
  const int code = statement.StepRetryingBusy();
  if (code == SQLITE_ROW) return RowStep::kRow;
  if (code == SQLITE_DONE) return RowStep::kDone;
  run.ReadFailed();
  return RowStep::kFailed;
}

bool ReadyToRead(ExportRun& run, SqlStatement& statement, bool bound) {
  if (statement.ok() && bound) return true;
  run.ReadFailed();
  return false;
}

std::string RangeStatement(const ExportRun& run, const std::string& select) {
  return select + run.settings().range.WhereClause() + DecodeLiteral(kOrderByDate);
}

std::optional<std::vector<std::string>> ListDays(ExportRun& run, sqlite3* db) {
  SqlStatement select(db, RangeStatement(run, DecodeLiteral(kSelectDays)));
  // Bind is attempted only when the statement compiled, since ReadyToRead needs both.
  if (!ReadyToRead(run, select, select.ok() && run.settings().range.Bind(select))) {
    return std::nullopt;
  }
  std::vector<std::string> days;
  while (!run.Cancelled()) {
    const RowStep step = NextRow(run, select);
    if (step == RowStep::kFailed) return std::nullopt;
    if (step == RowStep::kDone) break;
    // A NULL day is skipped rather than stored.
    if (const auto day = ColumnText(select.get(), 0)) days.emplace_back(*day);
  }
  return days;
}

void CountAsFailed(ExportRun& run, std::uint64_t written) {
  run.succeeded -= written;
  run.failed += written;
}

}  // namespace quorvane
