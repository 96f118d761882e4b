// The base of the two searches whose result is a list of hits: the search by
// statement (type 9) and the search by file (type 10). Both gather hits and
// the distinct entry days of every diary they look at, sort the hits by date
// and time their run; the page receives "searchResult", "rowCount" and
// "elapsedTime".
#ifndef VELMORA_ANALYSIS_HIT_SEARCH_TASK_H_
#define VELMORA_ANALYSIS_HIT_SEARCH_TASK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data_source.h"
#include "core/task.h"
#include "core/task_result.h"

struct sqlite3;

namespace quorvane {

class SqlStatement;

// A millisecond tick that may wrap; elapsed times are unsigned differences.
using MillisecondTick = std::function<std::uint32_t()>;

// CLOCK_MONOTONIC in milliseconds, cut to 32 bits.
std::uint32_t MonotonicMilliseconds();

class HitSearchTask : public Task {
 public:
  HitSearchTask(TaskType type, std::vector<DataSource> sources, MillisecondTick tick);

  bool FillResult(TaskResult& result) override;

  const std::vector<DataSource>& sources() const { return sources_; }
  const std::vector<SearchHit>& hits() const { return hits_; }
  std::int32_t day_count() const { return day_count_; }
  std::uint32_t elapsed_ms() const { return elapsed_ms_; }

 protected:
  // Brackets a run: the start tick, then sorting, counting and timing.
  void StartRun();
  void FinishRun();

  // Adds every distinct DATE(date) of the diary's entries to the day set.
  // SQLite's code of the last step (SQLITE_DONE when complete); *stopped
  // tells whether a stop request ended it.
  int CollectEntryDays(TaskManagerAbstract& core, sqlite3* db, bool* stopped);

  // Steps `statement` to its end and keeps a hit for every row whose
  // columns named "date", "guid" and "user" (the last of each name) are all
  // non-empty texts. SQLite's code of the last step (SQLITE_DONE when
  // complete; a stop request leaves another code).
  int CollectHits(TaskManagerAbstract& core, SqlStatement& statement);

 private:
  const std::vector<DataSource> sources_;
  const MillisecondTick tick_;
  std::uint32_t start_tick_ = 0;
  std::unordered_set<std::string> days_;
  std::vector<SearchHit> hits_;
  std::int32_t day_count_ = 0;
  std::uint32_t elapsed_ms_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_HIT_SEARCH_TASK_H_
