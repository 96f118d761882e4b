// The progress of a long attachment save or entry write, as the page polls it.
#ifndef VELMORA_CORE_TASK_PROGRESS_H_
#define VELMORA_CORE_TASK_PROGRESS_H_

#include <cstdint>

namespace quorvane {

struct TaskProgress {
  std::int64_t total = 0;
  std::int64_t complete = 0;
  std::int64_t percent = 0;

  bool operator==(const TaskProgress&) const = default;
};

// {total, complete, complete x 100 / total}; percent 0 when total is 0.
TaskProgress MakeTaskProgress(std::int64_t total, std::int64_t complete);

// What the page reads when no task of the kind exists: nothing left to do.
inline constexpr TaskProgress kNoTaskProgress = {0, 0, 100};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_PROGRESS_H_
