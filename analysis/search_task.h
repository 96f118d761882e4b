// The search by statement (type 9): the page's SQL statement runs unchanged
// on every given diary and each row naming a date, a guid and a user becomes
// a hit. Running the page's statement is the task's job, as for the page's
// own queries, so nothing restricts what it may do.
#ifndef VELMORA_ANALYSIS_SEARCH_TASK_H_
#define VELMORA_ANALYSIS_SEARCH_TASK_H_

#include <string>

#include "analysis/hit_search_task.h"
#include "core/task_requests.h"

namespace quorvane {

class SearchTask : public HitSearchTask {
 public:
  explicit SearchTask(SearchRequest request, MillisecondTick tick = {});

  // Searches every source in order. A source that is not open sets status
  // 2, a statement or transaction that fails sets 110 (hits gathered before
  // stay); the last source's outcome remains.
  void Run(TaskManagerAbstract* core) override;

  const std::string& statement() const { return statement_; }

 private:
  void SearchOneSource(TaskManagerAbstract& core, const DataSource& source);

  const std::string statement_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_SEARCH_TASK_H_
