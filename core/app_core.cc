/*
 * Serves the queries that running tasks make of their page context: cancel checks, lookups of open
 * SQLite connections by path, category analysis and searches of the queued, running and completed
 * task lists. Two mutexes split the state. task_mutex_ guards the task lists, the stop flag and
 * the calendar rules, and database_mutex_ guards the path-to-connection map. Lock and LockDatabase
 * expose those same mutexes, so a caller can hold one across several calls, such as LockDatabase
 * followed by GetDatabaseLocked.
 */
#include "core/app_core.h"

#include <algorithm>
#include <utility>

#include "core/core_task_kinds.h"
#include "core/database_task.h"

namespace quorvane {
namespace {

// hardware_concurrency answers 0 when the count is unknown, and clamping to 1 keeps the default
// thread limit above zero, so the scheduler can always start at least one task.
std::uint32_t HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// std::thread throws std::system_error when no thread can be started, which is the failure the
// scheduler catches.
std::thread StartStandardThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

AppCore::AppCore() : AppCore(StartStandardThread) {}

AppCore::AppCore(ThreadStarter start_thread)
    : start_thread_(std::move(start_thread)),
      hardware_threads_(HardwareThreads()),
      thread_limit_(hardware_threads_) {
  // Core kinds are registered before any launch can happen; kinds of higher subsystems are added
  // later through task_factories().
  RegisterCoreTaskKinds(factories_);
}

// Workers hold this object's address, so every one is joined here before the members they use are
// destroyed.
AppCore::~AppCore() { StopAllTasks(); }

bool AppCore::IsCancelRequested(Task* task) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  // While StopAllTasks runs, every task sees a cancel request whatever its own flag says; a null
  // task asks only about the stop.
  return stopping_ || (task != nullptr && task->IsCancelled());
}

// A later SetCalendarRules destroys the object this points to.
CalendarRules* AppCore::GetCalendarRules() { return calendar_rules_.get(); }

std::vector<std::u16string>& AppCore::GetCategory(std::vector<std::u16string>& result,
                                                  const std::u16string& text, Task* task,
                                                  bool hold_database_lock) {
  result.clear();
  if (category_analyzer_) {
    category_analyzer_->GetCategory(result, text, task, hold_database_lock, *this);
  }
  return result;
}

sqlite3* AppCore::GetDatabase(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(database_mutex_);
  return GetDatabaseLocked(path);
}

// The caller holds the database mutex, for example through LockDatabase. Paths match only as exact
// strings.
sqlite3* AppCore::GetDatabaseLocked(const std::u16string& path) {
  auto it = databases_.find(path);
  return it == databases_.end() ? nullptr : it->second;
}

std::int32_t AppCore::CountSaveAttachTasks() {
  std::lock_guard<std::mutex> lock(task_mutex_);
  const TaskMatch save = OfType(kTaskTypeSaveAttach);
  auto count = std::count_if(tasks_.queued().begin(), tasks_.queued().end(),
                             [&](const auto& task) { return save(*task); }) +
               std::count_if(tasks_.running().begin(), tasks_.running().end(),
                             [&](const auto& task) { return save(*task); });
  return static_cast<std::int32_t>(count);
}

bool AppCore::HasLoadLogTask(std::int32_t year, std::int32_t month, std::int32_t day,
                             const std::u16string& key) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  // The day's key carries the database path; this test compares the tag instead.
  const TaskMatch same_day_and_tag = [&](const Task& task) {
    if (task.type() != kTaskTypeLoadLog) return false;
    const TaskKey task_key = task.Key();
    // A load-log task that is not a DatabaseTask never matches.
    const auto* database_task = dynamic_cast<const DatabaseTask*>(&task);
    return task_key.year == year && task_key.month == month && task_key.day == day &&
           database_task != nullptr && database_task->tag() == key;
  };
  const TaskMatch running_and_wanted = [&](const Task& task) {
    return same_day_and_tag(task) && !task.IsCancelled();
  };
  // Completed and queued matches count even when cancelled. A running match counts only if it is
  // not cancelled, since its worker deletes a cancelled task instead of filing it.
  return TaskLists::FindFirst(tasks_.completed(), same_day_and_tag) != tasks_.completed().end() ||
         TaskLists::FindFirst(tasks_.running(), running_and_wanted) != tasks_.running().end() ||
         TaskLists::FindFirst(tasks_.queued(), same_day_and_tag) != tasks_.queued().end();
}

std::uint64_t AppCore::GetInputEmulationIndex() { return input_emulation_index_; }
void AppCore::SetInputEmulationIndex(std::uint64_t index) { input_emulation_index_ = index; }
std::int32_t AppCore::GetInputEmulationTime() { return input_emulation_time_; }
void AppCore::SetInputEmulationTime(std::int32_t tick) { input_emulation_time_ = tick; }

// These are the same mutexes the other methods take, and std::mutex is not recursive, so holding
// Lock while calling a method that locks task_mutex_ deadlocks this thread.
void AppCore::Lock() { task_mutex_.lock(); }
void AppCore::Unlock() { task_mutex_.unlock(); }
void AppCore::LockDatabase() { database_mutex_.lock(); }
void AppCore::UnlockDatabase() { database_mutex_.unlock(); }

bool AppCore::AddDatabase(const std::u16string& path, sqlite3* db) {
  std::lock_guard<std::mutex> lock(database_mutex_);
  // An existing connection is kept, not replaced, and on false `db` is not recorded.
  return databases_.emplace(path, db).second;
}

sqlite3* AppCore::RemoveDatabase(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(database_mutex_);
  auto it = databases_.find(path);
  if (it == databases_.end()) return nullptr;
  sqlite3* db = it->second;
  databases_.erase(it);
  return db;
}

std::size_t AppCore::CountOpenDatabases() {
  std::lock_guard<std::mutex> lock(database_mutex_);
  return databases_.size();
}

void AppCore::SetCalendarRules(std::unique_ptr<CalendarRules> rules) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  calendar_rules_ = std::move(rules);
}

void AppCore::SetCategoryAnalyzer(std::unique_ptr<CategoryAnalyzer> analyzer) {
  category_analyzer_ = std::move(analyzer);
}

}  // namespace quorvane
