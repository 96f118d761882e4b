// The export job (task type 23): the entries of one open diary written to
// JSON or text files, into one file or one file per day, with the stored
// files the JSON entries refer to. The page reads its progress as output
// lines with placeholders ("${Succeed}") that it replaces with its own words.
#ifndef VELMORA_EXPORT_EXPORT_TASK_H_
#define VELMORA_EXPORT_EXPORT_TASK_H_

#include <cstdint>
#include <string>

#include "core/task.h"
#include "core/task_output_lines.h"
#include "core/task_requests.h"
#include "export/export_run.h"

namespace quorvane {

class ExportTask : public Task {
 public:
  explicit ExportTask(ExportRequest request);

  // Writes the header line, runs the writer the format names ("text" or
  // "json", ASCII case ignored; any other format runs none), then the
  // complete line and the three counter lines. Never throws.
  void Run(TaskManagerAbstract* core) override;

  // "text": every line not yet taken.
  bool FillResult(TaskResult& result) override;
  std::u16string PopOutputLines(std::int64_t count) override;

  // Appends one line under the task mutex.
  void AppendOutput(TaskManagerAbstract& core, std::u16string line);

  const ExportSettings& settings() const { return settings_; }

 private:
  void RunWriter(ExportRun& run);

  ExportSettings settings_;
  TaskOutputLines lines_;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_TASK_H_
