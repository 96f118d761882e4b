// Services of higher subsystems that the core keeps per page context without
// knowing them: the calendar rules of the entry-text code and the category
// analysis of the text-analysis code. Those subsystems derive from these
// classes and install their objects in AppCore; tasks reach them through
// TaskManagerAbstract.
#ifndef VELMORA_CORE_PAGE_SERVICES_H_
#define VELMORA_CORE_PAGE_SERVICES_H_

#include <string>
#include <vector>

namespace quorvane {

class Task;
class TaskManagerAbstract;

// The relative-date keywords and anniversary rules the page sets. Written on
// the page's thread under the task mutex, read there without it.
class CalendarRules {
 public:
  virtual ~CalendarRules() = default;
};

class CategoryAnalyzer {
 public:
  virtual ~CategoryAnalyzer() = default;

  // Fills `result` with the categories of `text`; `task` (may be null) is
  // polled for cancellation; with `hold_database_lock` the analyzer holds the
  // core's database mutex while it reads its category database.
  virtual void GetCategory(std::vector<std::u16string>& result, const std::u16string& text,
                           Task* task, bool hold_database_lock,
                           TaskManagerAbstract& core) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_PAGE_SERVICES_H_
