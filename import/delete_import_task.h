// The removal of one import (task type 22): every entry whose import column
// holds the import's key is deleted from the diary, and the reference count
// of every file those entries showed is lowered by the number of references
// they made, so that the files only they used are purged. Everything happens
// in one transaction under the database mutex; the page polls one progress
// line with placeholders such as "${Complete}".
#ifndef VELMORA_IMPORT_DELETE_IMPORT_TASK_H_
#define VELMORA_IMPORT_DELETE_IMPORT_TASK_H_

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/task.h"
#include "core/task_requests.h"

namespace quorvane {

// Adds 1 to `counts` for every element of the JSON list `json` that is an
// object whose "guid" is a string. Text that is not a JSON list (or does not
// parse) counts nothing.
void CountGuidsOfFileList(std::string_view json,
                          std::unordered_map<std::string, std::int64_t>& counts);

class DeleteImportTask : public Task {
 public:
  explicit DeleteImportTask(const DeleteImportRequest& request);

  void Run(TaskManagerAbstract* core) override;
  // Read by the core under the task mutex.
  std::u16string CopyOutputText() const override { return output_text_; }

 private:
  void Delete(TaskManagerAbstract& core);
  void SetLine(TaskManagerAbstract& core, std::u16string line);

  std::u16string database_path_;
  std::string import_key_;
  std::u16string output_text_;  // under the task mutex
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_DELETE_IMPORT_TASK_H_
