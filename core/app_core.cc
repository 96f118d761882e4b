#include "core/app_core.h"

#include <utility>

namespace quorvane {

AppCore::AppCore() = default;

AppCore::~AppCore() = default;

bool AppCore::IsCancelRequested(Task* /*task*/) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  return stopping_;
}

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
  auto it = databases_.find(path);
  return it == databases_.end() ? nullptr : it->second;
}

std::int32_t AppCore::CountSaveAttachTasks() { return 0; }

bool AppCore::HasLoadLogTask(std::int32_t, std::int32_t, std::int32_t, const std::u16string&) {
  return false;
}

std::uint64_t AppCore::GetInputEmulationIndex() { return input_emulation_index_; }
void AppCore::SetInputEmulationIndex(std::uint64_t index) { input_emulation_index_ = index; }
std::int32_t AppCore::GetInputEmulationTime() { return input_emulation_time_; }
void AppCore::SetInputEmulationTime(std::int32_t tick) { input_emulation_time_ = tick; }

void AppCore::Lock() { task_mutex_.lock(); }
void AppCore::Unlock() { task_mutex_.unlock(); }
void AppCore::LockDatabase() { database_mutex_.lock(); }
void AppCore::UnlockDatabase() { database_mutex_.unlock(); }

bool AppCore::AddDatabase(const std::u16string& path, sqlite3* db) {
  std::lock_guard<std::mutex> lock(database_mutex_);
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
