// The frame of every operation on an open diary: hold the database mutex for
// the whole transaction, find the connection by path under it, and make sure
// the transaction is ended on every way out.
#ifndef VELMORA_CORE_SQL_TRANSACTION_H_
#define VELMORA_CORE_SQL_TRANSACTION_H_

#include <string>

#include "common/win_error.h"
#include "core/task_manager_abstract.h"

struct sqlite3;

namespace quorvane {

class SqlTransaction {
 public:
  // Takes the database mutex and looks `path` up; releases the mutex at once
  // when the path is not open. The look-up is made under the mutex so that
  // the page's thread cannot close the connection between look-up and use.
  SqlTransaction(TaskManagerAbstract& core, const std::u16string& path);
  // Rolls back a transaction that was begun and not ended, then unlocks.
  ~SqlTransaction();

  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  // The connection, or null when the path is not open.
  sqlite3* db() const { return db_; }
  bool is_open() const { return db_ != nullptr; }

  // "BEGIN TRANSACTION"; false (and nothing begun) on failure.
  bool Begin();
  // Begin() as a task reports it: kErrorSuccess once begun,
  // kErrorFileNotFound when the path is not open, `begin_failure` when
  // BEGIN fails.
  WinError BeginAs(WinError begin_failure);
  // "COMMIT TRANSACTION". A commit that fails rolls back, so that a failure
  // never reads as success and the connection never stays inside the
  // transaction; false then.
  bool Commit();
  // "ROLLBACK TRANSACTION" when a transaction is open.
  void Rollback();

 private:
  TaskManagerAbstract& core_;
  sqlite3* db_;
  bool began_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_TRANSACTION_H_
