// What a task may reach of its AppCore: the stop test, the databases and their
// lock, the task lock, and the per-context state of higher subsystems.
#ifndef VELMORA_CORE_TASK_MANAGER_ABSTRACT_H_
#define VELMORA_CORE_TASK_MANAGER_ABSTRACT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/page_services.h"

struct sqlite3;

namespace quorvane {

class Task;

class TaskManagerAbstract {
 public:
  virtual ~TaskManagerAbstract() = default;

  // True while the core is stopping, or when `task` (may be null) was cancelled.
  virtual bool IsCancelRequested(Task* task) = 0;

  // The calendar rules installed for this page context, or null.
  virtual CalendarRules* GetCalendarRules() = 0;

  // Fills and returns `result` with the categories of `text`; empty when no
  // category analysis is installed.
  virtual std::vector<std::u16string>& GetCategory(std::vector<std::u16string>& result,
                                                   const std::u16string& text, Task* task,
                                                   bool hold_database_lock) = 0;

  // The open connection of `path` (exactly as the page wrote it), or null.
  // Takes the database mutex itself: never call it while holding that mutex.
  virtual sqlite3* GetDatabase(const std::u16string& path) = 0;
  // The same look-up for a caller that already holds the database mutex. A
  // connection found this way stays open until the mutex is released, since
  // closing one takes the mutex too; one found with GetDatabase may be closed
  // by the page's thread before the caller has locked.
  virtual sqlite3* GetDatabaseLocked(const std::u16string& path) = 0;

  virtual std::int32_t CountSaveAttachTasks() = 0;
  virtual bool HasLoadLogTask(std::int32_t year, std::int32_t month, std::int32_t day,
                              const std::u16string& key) = 0;

  virtual std::uint64_t GetInputEmulationIndex() = 0;
  virtual void SetInputEmulationIndex(std::uint64_t index) = 0;
  virtual std::int32_t GetInputEmulationTime() = 0;
  virtual void SetInputEmulationTime(std::int32_t tick) = 0;

  // The task mutex, around task state the page's thread reads.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // The database mutex, around every use of a shared connection. A thread that
  // holds it may take the task mutex; never the reverse.
  virtual void LockDatabase() = 0;
  virtual void UnlockDatabase() = 0;
};

// Holds the database mutex for a scope.
class DatabaseLock {
 public:
  explicit DatabaseLock(TaskManagerAbstract& core) : core_(core) { core_.LockDatabase(); }
  ~DatabaseLock() { core_.UnlockDatabase(); }
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  TaskManagerAbstract& core_;
};

// Holds the task mutex for a scope.
class TaskLock {
 public:
  explicit TaskLock(TaskManagerAbstract& core) : core_(core) { core_.Lock(); }
  ~TaskLock() { core_.Unlock(); }
  TaskLock(const TaskLock&) = delete;
  TaskLock& operator=(const TaskLock&) = delete;

 private:
  TaskManagerAbstract& core_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_MANAGER_ABSTRACT_H_
