// The output lines of an import or export job: appended by the task while it
// runs and taken off the front by the page. Not locked itself: every call is
// made under the core's task mutex (the task appends between Lock and Unlock,
// the core reads while it holds the mutex).
#ifndef VELMORA_CORE_TASK_OUTPUT_LINES_H_
#define VELMORA_CORE_TASK_OUTPUT_LINES_H_

#include <cstdint>
#include <deque>
#include <string>

namespace quorvane {

class TaskManagerAbstract;

class TaskOutputLines {
 public:
  // Appends under the core's task mutex; for the task's own thread.
  void Append(TaskManagerAbstract& core, std::u16string line);

  // For callers that already hold the task mutex.
  void AppendLocked(std::u16string line);

  // Takes up to `count` lines off the front and joins them without separator;
  // 0 takes none, a negative count takes every line.
  std::u16string PopFront(std::int64_t count);

  // Takes every line, joined.
  std::u16string TakeAll() { return PopFront(-1); }

  // Every line joined, none removed.
  std::u16string Copy() const;

  std::size_t size() const { return lines_.size(); }

 private:
  std::deque<std::u16string> lines_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_OUTPUT_LINES_H_
