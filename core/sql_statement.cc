/*
 * Owns one compiled SQLite statement: the constructor compiles and records the result code, and
 * every bind or step returns false or SQLITE_MISUSE when compiling left no statement. The
 * destructor resets, clears bindings and finalizes. ColumnText, IsStepSuccess and ExecSql are
 * small helpers over the raw API.
 */
#include "core/sql_statement.h"

#include <sqlite3.h>

namespace quorvane {

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql)
    : compile_result_(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr)) {
  // Keeps stmt_ null whenever compile_result_ is not SQLITE_OK.
  if (compile_result_ != SQLITE_OK && stmt_ != nullptr) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  // Empty or comment-only SQL compiles with SQLITE_OK but no statement; recording MISUSE makes
  // callers treat it as a failure.
  if (compile_result_ == SQLITE_OK && stmt_ == nullptr) compile_result_ = SQLITE_MISUSE;
}

SqlStatement::~SqlStatement() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  sqlite3_finalize(stmt_);
}

bool SqlStatement::BindInt(int index, std::int32_t value) {
  return stmt_ != nullptr && sqlite3_bind_int(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::BindInt64(int index, std::int64_t value) {
  return stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::BindDouble(int index, double value) {
  return stmt_ != nullptr && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::BindText(int index, std::string_view text) {
  // A null pointer would bind NULL instead of the empty text.
  const char* bytes = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive the
  // call.
  return stmt_ != nullptr && sqlite3_bind_text64(stmt_, index, bytes, text.size(), SQLITE_TRANSIENT,
                                                 SQLITE_UTF8) == SQLITE_OK;
}

bool SqlStatement::BindNull(int index) {
  return stmt_ != nullptr && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

int SqlStatement::Step() { return stmt_ == nullptr ? SQLITE_MISUSE : sqlite3_step(stmt_); }

// Retries only on SQLITE_BUSY, up to kMaxBusyRetries extra steps with no wait between them; any
// other code returns at once.
int SqlStatement::StepRetryingBusy() {
  int code = Step();
  for (int retry = 0; code == SQLITE_BUSY && retry < kMaxBusyRetries; ++retry) code = Step();
  return code;
}

// Null for a NULL column; the length comes from sqlite3_column_bytes, read after the text call, so
// embedded NUL bytes are kept.
std::optional<std::string_view> ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return std::nullopt;
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

bool IsStepSuccess(int code) { return code == SQLITE_ROW || code == SQLITE_DONE; }

// Runs every statement in sql with no row callback; the error message is discarded.
bool ExecSql(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace quorvane
