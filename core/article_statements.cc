/*
 * Runs the single statements an entry write needs on an open connection: raising, lowering and
 * pruning the reference counts in files, finding a stored file by its content or its key by guid,
 * and building the insert or update of one logs row from a value tree. Each function compiles one
 * SqlStatement from the literals below, binds its values by position and steps it with busy
 * retries. RunToEnd turns a compile or step failure into the engine's code. The functions share no
 * state, so the caller sets their order inside its own transaction.
 */
#include "core/article_statements.h"

#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "core/diary_schema.h"
#include "core/sql_statement.h"
#include "core/sql_values.h"

namespace quorvane {

namespace {

// Counts are kept per row in referred. Drops match a row by guid, but adds match it by content, so
// a content stored under one guid is counted for any guid that names the same bytes.
constexpr StoredLiteral kDropReference("UPDATE files SET referred = referred - 1 WHERE guid=?");
constexpr StoredLiteral kAddReference(
    "UPDATE files SET referred = referred + 1 WHERE hash=? AND size=?");
constexpr StoredLiteral kDeleteUnreferenced("DELETE FROM files WHERE referred <= 0");
constexpr StoredLiteral kFindByContent("SELECT guid FROM files WHERE hash=? AND size=?");
constexpr StoredLiteral kReadKey("SELECT hash, size FROM files WHERE guid=?");
// These pieces are joined by WriteEntryRow around the column names, one ? per column.
constexpr StoredLiteral kInsertEntry("INSERT INTO logs(");
constexpr StoredLiteral kSeparator(", ");
constexpr StoredLiteral kValues(") VALUES(");
constexpr StoredLiteral kParameter("?");
constexpr StoredLiteral kInsertEnd(");");
constexpr StoredLiteral kUpdateEntry("UPDATE logs SET ");
constexpr StoredLiteral kAssignParameter(" = ?");
constexpr StoredLiteral kWhereGuid(" WHERE guid=?");

// A statement that changes rows: stepping it to its end is the success.
int RunToEnd(SqlStatement& statement) {
  // A statement that did not compile returns its code without being stepped. IsStepSuccess decides
  // which step codes count as having run to the end.
  if (const int compiled = statement.compile_result(); compiled != SQLITE_OK) return compiled;
  const int code = statement.StepRetryingBusy();
  return IsStepSuccess(code) ? SQLITE_OK : code;
}

// Keys are compared as exact strings against diary::kLogsColumns, so a key differing only in
// letter case is refused.
bool IsLogsColumn(const std::string& key) {
  return std::find(std::begin(diary::kLogsColumns), std::end(diary::kLogsColumns), key) !=
         std::end(diary::kLogsColumns);
}

}  // namespace

// A guid with no row changes nothing and still returns SQLITE_OK. Repeated drops can take referred
// below zero, which is why pruning uses <= 0.
int DropFileReference(sqlite3* db, const std::string& guid) {
  SqlStatement statement(db, DecodeLiteral(kDropReference));
  statement.BindText(1, guid);
  return RunToEnd(statement);
}

// With no row of this content, nothing changes. WriteArticleSteps then stores the content
// afterwards with its count already set.
int AddFileReference(sqlite3* db, const std::string& hash, std::int64_t size) {
  SqlStatement statement(db, DecodeLiteral(kAddReference));
  statement.BindText(1, hash);
  statement.BindInt64(2, size);
  return RunToEnd(statement);
}

// Rows whose count was driven below zero by extra drops are removed here too.
int DeleteUnreferencedFiles(sqlite3* db) {
  SqlStatement statement(db, DecodeLiteral(kDeleteUnreferenced));
  return RunToEnd(statement);
}

// found is cleared before anything can fail, so an early return always leaves it false.
int FindStoredFile(sqlite3* db, const std::string& hash, std::int64_t size, std::string* guid,
                   bool* found) {
  *found = false;
  SqlStatement statement(db, DecodeLiteral(kFindByContent));
  if (const int compiled = statement.compile_result(); compiled != SQLITE_OK) return compiled;
  statement.BindText(1, hash);
  statement.BindInt64(2, size);
  int code;
  // Every row is stepped, so the guid left behind is the last non-NULL one. Without a row, guid
  // keeps what it held. A code other than SQLITE_ROW or SQLITE_DONE ends the loop and is returned.
  while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
    *found = true;
    if (const auto text = ColumnText(statement.get(), 0)) guid->assign(*text);
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

// With no matching row, both outputs keep their values and the result is still SQLITE_OK.
int ReadStoredFileKey(sqlite3* db, const std::string& guid, std::string* hash,
                      std::int64_t* size) {
  SqlStatement statement(db, DecodeLiteral(kReadKey));
  if (const int compiled = statement.compile_result(); compiled != SQLITE_OK) return compiled;
  statement.BindText(1, guid);
  int code;
  while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
    if (const auto text = ColumnText(statement.get(), 0)) hash->assign(*text);
    const std::int64_t stored_size = sqlite3_column_int64(statement.get(), 1);
    if (stored_size != 0) *size = stored_size;
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int WriteEntryRow(sqlite3* db, const ValueTree& entry, const std::string& entry_guid) {
  // Refusing an empty object makes every built statement name at least one column.
  if (!entry.is_object() || entry.empty()) return SQLITE_ERROR;
  // Keys become column names in the statement's text: only the columns of
  // logs may get there.
  for (const auto& item : entry.items()) {
    if (!IsLogsColumn(item.key())) return SQLITE_ERROR;
  }
  const std::string separator = DecodeLiteral(kSeparator);
  std::string sql;
  // For example, items() yielding color then text builds INSERT INTO logs(color, text) VALUES(?,
  // ?); with a guid, it builds UPDATE logs SET color = ?, text = ? WHERE guid=?.
  if (entry_guid.empty()) {
    std::string columns;
    std::string parameters;
    for (const auto& item : entry.items()) {
      if (!columns.empty()) {
        columns += separator;
        parameters += separator;
      }
      columns += item.key();
      parameters += DecodeLiteral(kParameter);
    }
    sql = DecodeLiteral(kInsertEntry) + columns + DecodeLiteral(kValues) + parameters +
          DecodeLiteral(kInsertEnd);
  } else {
    sql = DecodeLiteral(kUpdateEntry);
    bool first = true;
    for (const auto& item : entry.items()) {
      if (!first) sql += separator;
      first = false;
      sql += item.key() + DecodeLiteral(kAssignParameter);
    }
    sql += DecodeLiteral(kWhereGuid);
  }
  SqlStatement statement(db, sql);
  // Parameters are numbered from 1 in the same items() order that built the text, so each value
  // lands on its own column. For n keys, the guid takes index n + 1.
  int index = 1;
  for (const auto& item : entry.items()) {
    BindSqlValue(statement, index++, SqlBindValueFromValueTree(item.value()));
  }
  if (!entry_guid.empty()) statement.BindText(index, entry_guid);
  // An update that matches no row still steps to its end, so it succeeds.
  return RunToEnd(statement);
}

}  // namespace quorvane
