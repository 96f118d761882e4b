/*
 * Runs the page's statement over each source in turn, each inside its own transaction. One pass
 * collects the source's entry days and a second gathers the statement's rows as hits. Each
 * source's outcome overwrites the status set by the one before.
 */
#include "analysis/search_task.h"

#include <sqlite3.h>

#include <utility>

#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

SearchTask::SearchTask(SearchRequest request, MillisecondTick tick)
    : HitSearchTask(kTaskTypeSearch, std::move(request.sources), std::move(tick)),
      statement_(std::move(request.statement)) {}

void SearchTask::Run(TaskManagerAbstract* core) {
  StartRun();
  for (const DataSource& source : sources()) SearchOneSource(*core, source);
  FinishRun();
}

void SearchTask::SearchOneSource(TaskManagerAbstract& core, const DataSource& source) {
  SqlTransaction transaction(core, source.file);
  if (const WinError failure = transaction.BeginAs(kErrorOpenFailed); failure != kErrorSuccess) {
    set_status(failure);
    return;
  }
  if (core.IsCancelRequested(this)) return;
  bool stopped = false;
  // A stop during the day pass is not counted as a failure and skips the match pass; the
  // transaction is committed either way.
  bool failed = CollectEntryDays(core, transaction.db(), &stopped) != SQLITE_DONE && !stopped;
  if (!stopped) {
    SqlStatement statement(transaction.db(), statement_);
    failed |= CollectHits(core, statement) != SQLITE_DONE;
  }
  failed |= !transaction.Commit();
  set_status(failed ? kErrorOpenFailed : 0);
}

}  // namespace quorvane
