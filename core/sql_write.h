// The synchronous operations that change a diary for the page: a list of
// statements with bound values, one user name for every entry, and the
// settings JSON. Each runs in one transaction under the database mutex and
// ends it on every way out.
#ifndef VELMORA_CORE_SQL_WRITE_H_
#define VELMORA_CORE_SQL_WRITE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "common/win_error.h"
#include "core/sql_values.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

// One statement object of the page. With data (at least one value) only the
// first statement of the text runs, with the values bound by position; without
// data the whole text runs through sqlite3_exec.
struct SqlStatementObject {
  std::string statement;
  std::vector<SqlBindValue> data;
};

// Begins a transaction and runs the statements in order. The first failure
// (a statement that does not compile, or that fails while it runs) ends the
// call with false and runs none of the rest; with `rollback_on_failure` the
// whole call is undone, without it what succeeded before is committed. True
// when every statement and the commit succeeded; false as well when the path
// is not open or the transaction did not begin.
bool SQLExeStatement(TaskManagerAbstract& core, const std::u16string& path,
                     const std::vector<SqlStatementObject>& statements, bool rollback_on_failure);

// Gives every entry of logs the user name `name` (bound, never pasted into
// the statement). True when the update ran and was committed.
bool SQLRenameUserName(TaskManagerAbstract& core, const std::u16string& path,
                       const std::string& name);

// Writes `settings_json` into every row of settings. 0 on success;
// kErrorFileNotFound (2) when the path is not open; kErrorWriteFault (29) when
// the transaction, the statement or the commit failed.
WinError SQLSaveState(TaskManagerAbstract& core, const std::u16string& path,
                      const std::string& settings_json);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_WRITE_H_
