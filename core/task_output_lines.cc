/*
 * Queues text lines at the back and drains them from the front, joined without separator.
 */
#include "core/task_output_lines.h"

#include <utility>

#include "core/task_manager_abstract.h"

namespace quorvane {

void TaskOutputLines::Append(TaskManagerAbstract& core, std::u16string line) {
  TaskLock lock(core);
  AppendLocked(std::move(line));
}

void TaskOutputLines::AppendLocked(std::u16string line) { lines_.push_back(std::move(line)); }

std::u16string TaskOutputLines::PopFront(std::int64_t count) {
  // Starts from every line and lowers it only for a count from 0 below the size: with 5 lines, 2
  // takes 2, 10 or -1 take 5.
  std::size_t take = lines_.size();
  if (count >= 0 && static_cast<std::uint64_t>(count) < take)
    take = static_cast<std::size_t>(count);
  // Sizes the result first so the join allocates once.
  std::size_t length = 0;
  for (std::size_t i = 0; i < take; ++i) length += lines_[i].size();
  std::u16string joined;
  joined.reserve(length);
  for (std::size_t i = 0; i < take; ++i) {
    joined += lines_.front();
    lines_.pop_front();
  }
  return joined;
}

std::u16string TaskOutputLines::Copy() const {
  std::u16string joined;
  for (const std::u16string& line : lines_) joined += line;
  return joined;
}

}  // namespace quorvane
