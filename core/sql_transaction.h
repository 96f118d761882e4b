// The frame of every synchronous operation on an open diary: find the
// connection by path (before locking, since the lookup takes the database
// mutex itself), hold the database mutex for the whole transaction, and make
// sure the transaction is ended on every way out.
#ifndef VELMORA_CORE_SQL_TRANSACTION_H_
#define VELMORA_CORE_SQL_TRANSACTION_H_

#include <string>

#include "core/task_manager_abstract.h"

struct sqlite3;

namespace quorvane {

class SqlTransaction {
 public:
  // Looks `path` up and, when it is open, takes the database mutex.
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
