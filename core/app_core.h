// The service object of one page context: its open diary connections, its
// task machinery and the per-context state of higher subsystems.
//
// The bridge holds one AppCore per page context and calls its public
// operations on the page's thread; tasks see only TaskManagerAbstract.
#ifndef VELMORA_CORE_APP_CORE_H_
#define VELMORA_CORE_APP_CORE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/page_services.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

class AppCore : public TaskManagerAbstract {
 public:
  AppCore();
  ~AppCore() override;

  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  // --- TaskManagerAbstract ---
  bool IsCancelRequested(Task* task) override;
  CalendarRules* GetCalendarRules() override;
  std::vector<std::u16string>& GetCategory(std::vector<std::u16string>& result,
                                           const std::u16string& text, Task* task,
                                           bool hold_database_lock) override;
  sqlite3* GetDatabase(const std::u16string& path) override;
  std::int32_t CountSaveAttachTasks() override;
  bool HasLoadLogTask(std::int32_t year, std::int32_t month, std::int32_t day,
                      const std::u16string& key) override;
  std::uint64_t GetInputEmulationIndex() override;
  void SetInputEmulationIndex(std::uint64_t index) override;
  std::int32_t GetInputEmulationTime() override;
  void SetInputEmulationTime(std::int32_t tick) override;
  void Lock() override;
  void Unlock() override;
  void LockDatabase() override;
  void UnlockDatabase() override;

  // --- Connection map (the database side). Each takes the database mutex. ---
  // Records `db` under `path`; false when the path already has a connection.
  bool AddDatabase(const std::u16string& path, sqlite3* db);
  // Forgets the connection of `path` and returns it (null when none); the
  // caller closes it.
  sqlite3* RemoveDatabase(const std::u16string& path);
  // Every open connection, for whole-process decisions (such as shutdown).
  std::size_t CountOpenDatabases();

  // --- Per-context services of higher subsystems ---
  void SetCalendarRules(std::unique_ptr<CalendarRules> rules);
  void SetCategoryAnalyzer(std::unique_ptr<CategoryAnalyzer> analyzer);

  // --- Task machinery ---
  // The task side (queue, scheduler, workers, launchers, results) is declared
  // below this line.

 private:
  std::mutex task_mutex_;
  std::mutex database_mutex_;
  std::unordered_map<std::u16string, sqlite3*> databases_;

  std::uint64_t input_emulation_index_ = 0;
  std::int32_t input_emulation_time_ = -1;

  std::unique_ptr<CalendarRules> calendar_rules_;
  std::unique_ptr<CategoryAnalyzer> category_analyzer_;

  bool stopping_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_APP_CORE_H_
