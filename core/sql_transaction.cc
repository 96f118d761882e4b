/*
 * Frames one diary operation. The constructor locks the database mutex and looks up the
 * connection. Begin, Commit and Rollback use began_ to track whether this object opened a
 * transaction. The destructor rolls back whatever is still open, then unlocks. A frame whose path
 * is not open holds no lock, and Commit without a successful Begin returns false.
 */
#include "core/sql_transaction.h"

#include <sqlite3.h>

#include "common/stored_literal.h"
#include "core/sql_statement.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kBegin("BEGIN TRANSACTION");
constexpr StoredLiteral kCommit("COMMIT TRANSACTION");
constexpr StoredLiteral kRollback("ROLLBACK TRANSACTION");

}  // namespace

SqlTransaction::SqlTransaction(TaskManagerAbstract& core, const std::u16string& path)
    : core_(core) {
  core_.LockDatabase();
  db_ = core_.GetDatabaseLocked(path);
  // The mutex is released here because the destructor returns early, without unlocking, whenever
  // db_ is null.
  if (db_ == nullptr) core_.UnlockDatabase();
}

SqlTransaction::~SqlTransaction() {
  if (db_ == nullptr) return;
  Rollback();
  core_.UnlockDatabase();
}

bool SqlTransaction::Begin() {
  if (db_ == nullptr || began_) return false;
  began_ = ExecSql(db_, DecodeLiteral(kBegin));
  return began_;
}

WinError SqlTransaction::BeginAs(WinError begin_failure) {
  if (db_ == nullptr) return kErrorFileNotFound;
  return Begin() ? kErrorSuccess : begin_failure;
}

bool SqlTransaction::Commit() {
  if (!began_) return false;
  const bool committed = ExecSql(db_, DecodeLiteral(kCommit));
  if (!committed) {
    Rollback();
    return false;
  }
  began_ = false;
  return true;
}

void SqlTransaction::Rollback() {
  if (!began_) return;
  // began_ is cleared before the rollback runs, so a later Rollback call or the destructor does
  // nothing more.
  began_ = false;
  // A failed statement may already have ended the transaction (SQLite rolls
  // back on some errors); only an open one is rolled back.
  if (sqlite3_get_autocommit(db_) == 0) ExecSql(db_, DecodeLiteral(kRollback));
}

}  // namespace quorvane
