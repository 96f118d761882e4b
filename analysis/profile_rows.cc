/*
 * Helpers through which profile statistics read the diary: each builds its own SqlStatement on
 * scope.db, steps it with StepRetryingBusy, and reads column 0 or hands each row to a callback;
 * JSON columns are parsed into a ValueTree or nothing.
 */
#include "analysis/profile_rows.h"

#include <sqlite3.h>

#include <exception>
#include <nlohmann/json.hpp>

#include "common/text_conversion.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

// Thrown by the depth callback to abort the parse; it is caught below with every parse error.
struct TooDeep : std::exception {};

}  // namespace

bool ForEachProfileRow(const ProfileScope& scope, const std::string& sql,
                       const std::function<void(sqlite3_stmt*)>& row) {
  SqlStatement statement(scope.db, sql);
  if (!statement.ok()) return false;
  while (statement.StepRetryingBusy() == SQLITE_ROW) {
    row(statement.get());
    // Tested after the callback, so the current row is always handled; a cancelled scan still
    // returns true.
    if (scope.cancelled()) break;
  }
  return true;
}

std::string FirstProfileText(const ProfileScope& scope, const std::string& sql) {
  SqlStatement statement(scope.db, sql);
  if (!statement.ok() || statement.StepRetryingBusy() != SQLITE_ROW) return {};
  return std::string(ColumnText(statement.get(), 0).value_or(std::string_view()));
}

std::int32_t FirstProfileInt(const ProfileScope& scope, const std::string& sql) {
  SqlStatement statement(scope.db, sql);
  if (!statement.ok() || statement.StepRetryingBusy() != SQLITE_ROW) return 0;
  return sqlite3_column_int(statement.get(), 0);
}

std::optional<ValueTree> ParseProfileJson(std::string_view text) {
  try {
    // Text is round-tripped through wide characters before parsing; the callback accepts every
    // event and throws only past the depth limit.
    return ValueTree::parse(WideToUtf8(Utf8ToWide(text)),
                            [](int depth, ValueTree::parse_event_t, ValueTree&) {
                              if (depth > kValueTreeMaxDepth) throw TooDeep();
                              return true;
                            });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace quorvane
