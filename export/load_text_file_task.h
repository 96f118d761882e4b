// The data-file job (task type 4): reads one of the page's text or JSON data
// files, plainly or out of the page archive, and on request keeps the user's
// copy in step with the shipped one: replaced when the shipped "__version" is
// newer ("update"), completed with what the shipped document has and the copy
// lacks ("unite"), or extracted when missing ("copy").
#ifndef VELMORA_EXPORT_LOAD_TEXT_FILE_TASK_H_
#define VELMORA_EXPORT_LOAD_TEXT_FILE_TASK_H_

#include <optional>
#include <string>

#include "common/value_tree.h"
#include "common/win_error.h"
#include "core/database_task.h"
#include "core/task_requests.h"

namespace quorvane {

class LoadTextFileTask : public DatabaseTask {
 public:
  explicit LoadTextFileTask(LoadTextFileRequest request);

  // Finishes its file work even when cancelled: a copy half-way through
  // would be worse than a result nobody takes.
  void Run(TaskManagerAbstract* core) override;

  // filepath, tag, error and either "json" or "text".
  bool FillResult(TaskResult& result) override;

 private:
  bool Has(std::u16string_view word) const { return mode_.find(word) != std::u16string::npos; }
  void RunSteps(TaskManagerAbstract& core);
  // Reads a file or archive member, under the database mutex unless the
  // page allowed reads at once.
  static WinError ReadText(TaskManagerAbstract& core, const std::string& path,
                           std::u16string* text);
  // "update" and "unite"; true when the job is done.
  bool KeepCopyInStep(TaskManagerAbstract& core, const std::u16string& source_text, bool& replace);
  void CopyShippedMember(TaskManagerAbstract& core);

  std::u16string password_;
  std::u16string member_;
  bool as_json_;
  std::u16string target_;
  std::u16string mode_;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_LOAD_TEXT_FILE_TASK_H_
