// A task that works on one open database: the base of entry writes,
// attachment saves, data-file loads, entry loads and entry deletions.
#ifndef VELMORA_CORE_DATABASE_TASK_H_
#define VELMORA_CORE_DATABASE_TASK_H_

#include <memory>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/task.h"

namespace quorvane {

class DatabaseTask : public Task {
 public:
  DatabaseTask(TaskType type, std::u16string path) : Task(type), path_(std::move(path)) {}

  // Does nothing: every kind overrides it.
  void Run(TaskManagerAbstract* core) override;

  // filepath, loadAs and tag: the result of a write, save or deletion.
  bool FillResult(TaskResult& result) override;

  // The database path (for a data-file load, the file's path).
  TaskKey Key() const override { return {.text = path_}; }

  std::u16string GetDatabasePath() const { return path_; }
  const std::u16string& path() const { return path_; }

  // The request's tag.
  const std::u16string& tag() const { return request_second_; }

 protected:
  std::u16string path_;
  // Per kind, as each kind's constructor fills them.
  std::u16string second_text_;
  std::u16string request_first_;
  std::u16string request_second_;  // the tag
  std::u16string request_third_;
  std::vector<char> buffer_;
  // A parsed JSON value or a list of entries; handed to the page by reference.
  std::shared_ptr<ValueTree> result_value_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_DATABASE_TASK_H_
