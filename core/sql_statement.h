// A prepared SQLite statement that is always reset, cleared and finalized,
// and the stepping rules every database operation of the core shares.
#ifndef VELMORA_CORE_SQL_STATEMENT_H_
#define VELMORA_CORE_SQL_STATEMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// A step that reports SQLITE_BUSY has already waited the connection's busy
// timeout inside SQLite; it is tried again at most this many more times, so a
// lock that is never released ends the statement instead of spinning forever
// with the database mutex held.
inline constexpr int kMaxBusyRetries = 8;

class SqlStatement {
 public:
  // Compiles the first statement of `sql` (up to its first NUL). An empty
  // text, or one of blanks and comments, compiles to no statement: ok() is
  // false and Step() reports SQLITE_MISUSE.
  SqlStatement(sqlite3* db, const std::string& sql);
  ~SqlStatement();

  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // SQLITE_OK when a statement compiled; else SQLite's code, or
  // SQLITE_MISUSE (what stepping it reports) for a text that compiled to none.
  int compile_result() const { return compile_result_; }
  // True when a statement was compiled and can be stepped.
  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  // Binding, parameters numbered from 1. Text is copied by SQLite.
  bool BindInt(int index, std::int32_t value);
  bool BindInt64(int index, std::int64_t value);
  bool BindDouble(int index, double value);
  bool BindText(int index, std::string_view text);
  bool BindNull(int index);

  // One step. SQLITE_MISUSE when nothing was compiled.
  int Step();
  // Steps again while SQLite reports SQLITE_BUSY, at most kMaxBusyRetries
  // more times; returns the last code.
  int StepRetryingBusy();

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int compile_result_;
};

// True for the codes that end a statement without an error: a row or done.
bool IsStepSuccess(int code);

// The text of a column of the current row, valid until the next step; nothing
// when the value is NULL.
std::optional<std::string_view> ColumnText(sqlite3_stmt* stmt, int column);

// sqlite3_exec of a fixed text; true on SQLITE_OK.
bool ExecSql(sqlite3* db, const std::string& sql);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_STATEMENT_H_
