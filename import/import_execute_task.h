// The import (task type 21): the picked diary files are read into a private
// temporary database, entry by entry with the new contents they refer to,
// and only when all of that succeeded the temporary database is merged into
// the user's diary in one transaction. The page follows the run through
// output lines and takes the lines left with the result.
#ifndef VELMORA_IMPORT_IMPORT_EXECUTE_TASK_H_
#define VELMORA_IMPORT_IMPORT_EXECUTE_TASK_H_

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/task.h"
#include "core/task_output_lines.h"
#include "core/task_requests.h"
#include "import/appear_records.h"
#include "import/import_contents.h"
#include "import/json_diary_import.h"

struct sqlite3;

namespace quorvane {

class ImportExecuteTask : public Task {
 public:
  explicit ImportExecuteTask(const ImportExecuteRequest& request);

  // Also stops the JSON reader at its next step.
  void Cancel() override;
  void Run(TaskManagerAbstract* core) override;
  bool FillResult(TaskResult& result) override;
  std::u16string PopOutputLines(std::int64_t count) override { return output_.PopFront(count); }
  std::u16string CopyOutputText() const override { return output_.Copy(); }

 private:
  // Everything between the first and the last output lines.
  void Import(TaskManagerAbstract& core);
  // The entries of the picked files into `db`; the contents they refer to
  // are gathered in `contents`. False when the entries could not be written
  // whole.
  bool ImportFiles(sqlite3* db, const std::vector<std::string>& files, ImportContents& contents,
                   TaskManagerAbstract& core);
  void Output(TaskManagerAbstract& core, std::u16string line);

  ImportChoices choices_;
  std::u16string database_path_;
  std::u16string source_paths_;
  std::u16string import_kind_;
  std::optional<TextAppears> appearance_;
  std::atomic<bool> stop_requested_{false};
  TaskOutputLines output_;
  ImportCounts counts_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_EXECUTE_TASK_H_
