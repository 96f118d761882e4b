/*
 * Implements the page's write calls. Each call opens a SqlTransaction, begins it, runs its
 * statements, and commits. Any early return leaves the transaction to the frame's destructor,
 * which rolls back and unlocks. For each object, RunStatement chooses between sqlite3_exec on the
 * whole text and one prepared statement with bound values.
 */
#include "core/sql_write.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kUpdateUser("UPDATE logs SET user = ? WHERE user != ?");
constexpr StoredLiteral kUpdateSettings("UPDATE settings SET settings_json = ?");

bool RunStatement(sqlite3* db, const SqlStatementObject& object) {
  // Without data, the whole text runs through sqlite3_exec, even if it holds several statements. A
  // comment-only text succeeds here but fails below, because it compiles to no statement.
  if (object.data.empty()) return ExecSql(db, object.statement);
  SqlStatement statement(db, object.statement);
  if (!statement.ok()) return false;
  for (std::size_t j = 0; j < object.data.size(); ++j) {
    // Values bind by position, starting at parameter 1.
    BindSqlValue(statement, static_cast<int>(j + 1), object.data[j]);
  }
  // A statement that yields rows runs up to its first row only.
  return IsStepSuccess(statement.StepRetryingBusy());
}

}  // namespace

bool SQLExeStatement(TaskManagerAbstract& core, const std::u16string& path,
                     const std::vector<SqlStatementObject>& statements, bool rollback_on_failure) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  for (const SqlStatementObject& object : statements) {
    if (RunStatement(transaction.db(), object)) continue;
    if (rollback_on_failure) {
      transaction.Rollback();
    } else {
      // Without rollback_on_failure, the statements that succeeded are committed, but the call
      // still reports false.
      transaction.Commit();
    }
    return false;
  }
  return transaction.Commit();
}

bool SQLRenameUserName(TaskManagerAbstract& core, const std::u16string& path,
                       const std::string& name) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  {
    SqlStatement statement(transaction.db(), DecodeLiteral(kUpdateUser));
    if (!statement.ok()) return false;  // the transaction rolls back
    statement.BindText(1, name);
    statement.BindText(2, name);
    // An update that matches no row still gives SQLITE_DONE, so renaming to the current name
    // succeeds.
    if (!IsStepSuccess(statement.StepRetryingBusy())) return false;
  }
  return transaction.Commit();
}

WinError SQLSaveState(TaskManagerAbstract& core, const std::u16string& path,
                      const std::string& settings_json) {
  SqlTransaction transaction(core, path);
  if (!transaction.is_open()) return kErrorFileNotFound;
  if (!transaction.Begin()) return kErrorWriteFault;
  {
    SqlStatement statement(transaction.db(), DecodeLiteral(kUpdateSettings));
    if (!statement.ok()) return kErrorWriteFault;
    statement.BindText(1, settings_json);
    if (!IsStepSuccess(statement.StepRetryingBusy())) return kErrorWriteFault;
  }
  return transaction.Commit() ? kErrorSuccess : kErrorWriteFault;
}

}  // namespace quorvane
