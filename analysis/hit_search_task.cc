/*
 * Shared work of the hit searches: a run is bracketed by StartRun and FinishRun, with
 * CollectEntryDays and CollectHits called for the diaries in between, and FillResult hands the
 * results to the page. Days go into a set, so a day found in several diaries counts once. A hit is
 * kept only when all three of its fields are filled, and hits are sorted by date at the finish.
 * Both collectors poll the core's stop request and return SQLite's last step code.
 */
#include "analysis/hit_search_task.h"

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/entry_date.h"
#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kSelectDays("SELECT DISTINCT DATE(date) FROM logs");
constexpr StoredLiteral kDateColumn("date");
constexpr StoredLiteral kGuidColumn("guid");
constexpr StoredLiteral kUserColumn("user");

// The index of the last result column named exactly `name`, or -1.
int LastColumnNamed(sqlite3_stmt* stmt, const std::string& name) {
  // found is overwritten at each match, so a repeated name resolves to its last column; a null
  // column name never matches.
  int found = -1;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(stmt, i);
    if (column != nullptr && name == column) found = i;
  }
  return found;
}

std::string TextOrEmpty(sqlite3_stmt* stmt, int column) {
  // A column of -1 (no such name) gives an empty text, which later drops the hit.
  if (column < 0) return {};
  const std::optional<std::string_view> text = ColumnText(stmt, column);
  return text ? std::string(*text) : std::string();
}

}  // namespace

std::uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  // For example, 4295 s gives 4295000 ms; cut to 32 bits, the tick wraps after about 49.7 days.
  return static_cast<std::uint32_t>(ms);
}

HitSearchTask::HitSearchTask(TaskType type, std::vector<DataSource> sources, MillisecondTick tick)
    : Task(type),
      sources_(std::move(sources)),
      tick_(tick ? std::move(tick) : MillisecondTick(MonotonicMilliseconds)) {}

void HitSearchTask::StartRun() { start_tick_ = tick_(); }

void HitSearchTask::FinishRun() {
  // A date that does not parse sorts as the earliest; equal dates keep the
  // order in which the diaries were searched. Each date is read once, not at
  // every comparison.
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(hits_.size());
  for (std::size_t i = 0; i < hits_.size(); ++i) {
    order.emplace_back(DateTimeOrderKey(hits_[i].date), i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SearchHit> sorted;
  sorted.reserve(hits_.size());
  // The hits are moved into date order; the moved-from vector is replaced on the next line.
  for (const auto& [key, index] : order) sorted.push_back(std::move(hits_[index]));
  hits_ = std::move(sorted);
  // Taken from the set at the finish, so the count covers every diary searched, each day once.
  day_count_ = static_cast<std::int32_t>(days_.size());
  elapsed_ms_ = tick_() - start_tick_;  // unsigned: right across a wrap
}

int HitSearchTask::CollectEntryDays(TaskManagerAbstract& core, sqlite3* db, bool* stopped) {
  *stopped = core.IsCancelRequested(this);
  SqlStatement statement(db, DecodeLiteral(kSelectDays));
  if (!statement.ok()) return statement.compile_result();
  if (*stopped) return SQLITE_OK;
  int code;
  while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
    if (const std::optional<std::string_view> day = ColumnText(statement.get(), 0)) {
      // A row whose column gives no text adds no day.
      days_.emplace(*day);
    }
    if (core.IsCancelRequested(this)) {
      *stopped = true;
      break;
    }
  }
  // SQLITE_ROW after a stop, SQLITE_DONE when all rows were read, otherwise SQLite's error.
  return code;
}

int HitSearchTask::CollectHits(TaskManagerAbstract& core, SqlStatement& statement) {
  if (!statement.ok()) return statement.compile_result();
  // A stop before the first step returns SQLITE_OK, which differs from SQLITE_DONE.
  if (core.IsCancelRequested(this)) return SQLITE_OK;
  sqlite3_stmt* stmt = statement.get();
  // Names are fixed once compiled; a later column of a name replaces an
  // earlier one.
  const int date_column = LastColumnNamed(stmt, DecodeLiteral(kDateColumn));
  const int guid_column = LastColumnNamed(stmt, DecodeLiteral(kGuidColumn));
  const int user_column = LastColumnNamed(stmt, DecodeLiteral(kUserColumn));
  int code;
  while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
    SearchHit hit{TextOrEmpty(stmt, date_column), TextOrEmpty(stmt, guid_column),
                  TextOrEmpty(stmt, user_column)};
    // The row is read before the stop check, so the hit of the step where a stop is seen is
    // dropped.
    if (core.IsCancelRequested(this)) break;
    if (!hit.date.empty() && !hit.guid.empty() && !hit.userName.empty()) {
      hits_.push_back(std::move(hit));
    }
  }
  return code;
}

bool HitSearchTask::FillResult(TaskResult& result) {
  // The hits are moved out of the task into the result.
  result.searchResult = std::move(hits_);
  result.rowCount = day_count_;
  result.elapsedTime = static_cast<std::int32_t>(elapsed_ms_);
  return true;
}

}  // namespace quorvane
