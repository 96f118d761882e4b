// A TaskManagerAbstract that lends a real AppCore's databases, locks and
// state to a task run on the test's thread; the stop test may be answered by
// the test instead, or overridden by a derived class that watches it.
#ifndef VELMORA_CORE_TESTING_FORWARDING_CORE_H_
#define VELMORA_CORE_TESTING_FORWARDING_CORE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_core.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace testing {

class ForwardingCore : public TaskManagerAbstract {
 public:
  // Without `cancel` the AppCore's own stop test answers.
  explicit ForwardingCore(AppCore& core, std::function<bool()> cancel = {})
      : core_(core), cancel_(std::move(cancel)) {}

  bool IsCancelRequested(Task* task) override {
    return cancel_ ? cancel_() : core_.IsCancelRequested(task);
  }
  CalendarRules* GetCalendarRules() override { return core_.GetCalendarRules(); }
  std::vector<std::u16string>& GetCategory(std::vector<std::u16string>& result,
                                           const std::u16string& text, Task* task,
                                           bool hold) override {
    return core_.GetCategory(result, text, task, hold);
  }
  sqlite3* GetDatabase(const std::u16string& path) override { return core_.GetDatabase(path); }
  sqlite3* GetDatabaseLocked(const std::u16string& path) override {
    return core_.GetDatabaseLocked(path);
  }
  std::int32_t CountSaveAttachTasks() override { return core_.CountSaveAttachTasks(); }
  bool HasLoadLogTask(std::int32_t year, std::int32_t month, std::int32_t day,
                      const std::u16string& key) override {
    return core_.HasLoadLogTask(year, month, day, key);
  }
  std::uint64_t GetInputEmulationIndex() override { return core_.GetInputEmulationIndex(); }
  void SetInputEmulationIndex(std::uint64_t index) override { core_.SetInputEmulationIndex(index); }
  std::int32_t GetInputEmulationTime() override { return core_.GetInputEmulationTime(); }
  void SetInputEmulationTime(std::int32_t tick) override { core_.SetInputEmulationTime(tick); }
  void Lock() override { core_.Lock(); }
  void Unlock() override { core_.Unlock(); }
  void LockDatabase() override { core_.LockDatabase(); }
  void UnlockDatabase() override { core_.UnlockDatabase(); }

 protected:
  AppCore& core() { return core_; }

 private:
  AppCore& core_;
  std::function<bool()> cancel_;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_CORE_TESTING_FORWARDING_CORE_H_
