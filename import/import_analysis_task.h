// The import analysis (task type 20): collects the picked files with accepted
// extensions, finds the dominant file-name date pattern, keeps the files that
// follow it, reads a sample of each (the first 20 entries of up to 15 JSON
// files) and leaves one JSON report for the page. It opens no database.
#ifndef VELMORA_IMPORT_IMPORT_ANALYSIS_TASK_H_
#define VELMORA_IMPORT_IMPORT_ANALYSIS_TASK_H_

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "core/task.h"
#include "core/task_requests.h"
#include "import/analysis_report.h"
#include "import/import_records.h"

namespace quorvane {

class ImportAnalysisTask : public Task {
 public:
  // Entries kept of each JSON file, and files read at most.
  static constexpr std::size_t kEntriesPerFile = 20;
  static constexpr std::size_t kSampleFiles = 15;

  explicit ImportAnalysisTask(const ImportAnalysisRequest& request);

  // Also stops the JSON reader at its next step.
  void Cancel() override;
  void Run(TaskManagerAbstract* core) override;
  bool FillResult(TaskResult& result) override;

  // The report, moved out; empty until the analysis finished unstopped.
  std::u16string TakeResult() { return std::move(result_json_); }

 private:
  void ReadFiles(const std::vector<Candidate>& candidates, TaskManagerAbstract* core);
  // The first `limit` entries of the file; empty when the reading was
  // cancelled, what was read before a parse failure otherwise.
  std::vector<Article> GetArticleJsonData(const std::string& path, std::size_t limit,
                                          TaskManagerAbstract* core);
  void AnalyzeJsonFiles(const std::vector<JsonFileData>& json_files,
                        const std::vector<std::string>& all_files, const DominantResult& dominant,
                        TaskManagerAbstract* core);
  // The text form of the report over up to 15 text files, each read up to
  // `limit` bytes.
  void AnalyzeTextFiles(const std::vector<std::string>& all_files,
                        std::vector<FileData>& text_files, int limit,
                        const DominantResult& dominant, TaskManagerAbstract* core);
  bool IsAccepted(const std::string& path) const;

  BaseDate base_;
  int single_file_limit_ = 102400;
  int multi_file_limit_ = 30720;
  int report_line_limit_ = 100;
  std::u16string paths_text_;
  std::vector<std::string> extensions_;  // UTF-8, without the dot
  std::atomic<bool> parse_cancel_{false};
  std::u16string result_json_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_ANALYSIS_TASK_H_
