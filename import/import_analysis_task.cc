/*
 * Runs the import analysis on a worker thread. It gathers the picked paths and keeps those whose
 * extension is in the request's list. Unless exactly one path was picked, it asks
 * DetectDominantPattern for a date pattern and, when one is found, skips files whose path gives no
 * valid date under it. Accepted files are sampled until a cancel request or until 15 JSON files
 * with entries, or 15 other files, are held; JSON files are parsed here, up to 20 entries each.
 * The larger sample picks the JSON or the text report, which is left in result_json_ for
 * FillResult to move out.
 */
#include "import/import_analysis_task.h"

#include <exception>
#include <utility>

#include "common/file_path.h"
#include "common/file_system.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"
#include "import/article_from_json.h"
#include "import/article_json_reader.h"
#include "import/file_date_patterns.h"
#include "import/picked_files.h"
#include "import/text_diary_analysis.h"

namespace quorvane {
namespace {

bool IsJsonFile(const std::string& path) {
  // Both ".json" and ".js" go to the JSON sample; any other accepted extension is sampled as a
  // text file by its path alone.
  return EndsWith(path, ".json") || EndsWith(path, ".js");
}

}  // namespace

ImportAnalysisTask::ImportAnalysisTask(const ImportAnalysisRequest& request)
    : Task(kTaskTypeImportAnalysis),
      base_{request.year, request.month, request.day},
      single_file_limit_(request.single_file_limit),
      multi_file_limit_(request.multi_file_limit),
      report_line_limit_(request.report_line_limit),
      paths_text_(request.paths) {
  // A list such as u"txt;json" becomes {"txt", "json"}, stored without the dot; IsAccepted adds
  // the dot when it compares.
  for (const std::u16string& extension : SplitW(request.extensions, u";"))
    extensions_.push_back(WideToUtf8(extension));
}

void ImportAnalysisTask::Cancel() {
  // The flag is handed to LoadArticleJsonItems in GetArticleJsonData, so a parse in progress can
  // see the cancel as well as the per-item check.
  parse_cancel_.store(true, std::memory_order_relaxed);
  Task::Cancel();
}

bool ImportAnalysisTask::FillResult(TaskResult& result) {
  // The report is moved out, so a second call gives an empty text.
  result.jsonText = TakeResult();
  return true;
}

void ImportAnalysisTask::Run(TaskManagerAbstract* core) {
  // Nothing may escape to the worker: a failure leaves an empty report with
  // status 30, so that the page's "error" tells it from a stop.
  try {
    ReadFiles(BuildFileDatePatterns(), core);
  } catch (const std::exception&) {
    result_json_.clear();
    // Any exception drops a partial report; the test expects status 30 here, while a plain stop
    // keeps status 0.
    set_status(kErrorReadFault);
  } catch (...) {
    result_json_.clear();
    set_status(kErrorReadFault);
  }
}

bool ImportAnalysisTask::IsAccepted(const std::string& path) const {
  for (const std::string& extension : extensions_) {
    // With the dot, "txt" accepts "notes.txt" but not "notestxt".
    if (EndsWith(path, "." + extension)) return true;
  }
  return false;
}

void ImportAnalysisTask::ReadFiles(const std::vector<Candidate>& candidates,
                                   TaskManagerAbstract* core) {
  const std::vector<std::string> all_files = CollectPickedFiles(paths_text_);
  DominantResult dominant;
  std::vector<JsonFileData> json_files;
  std::vector<FileData> text_files;
  // Adds one accepted file to the sample: a JSON file with the entries it
  // gave, any other file by its path. True once either list is full.
  auto sample = [&](const std::string& path) {
    if (!IsJsonFile(path)) {
      text_files.push_back({path, {}, {}});
      // Compared with ==, so sampling ends at exactly 15 text files.
      return text_files.size() == kSampleFiles;
    }
    std::vector<Article> articles = GetArticleJsonData(path, kEntriesPerFile, core);
    // A file that gave no entries, because it was cancelled, empty or unreadable, is not kept and
    // does not count towards the 15.
    if (!articles.empty()) json_files.push_back({path, std::move(articles)});
    return json_files.size() == kSampleFiles;
  };
  if (all_files.size() == 1) {
    // A single file is read whatever its name says; no pattern is looked for.
    if (IsAccepted(all_files.front())) sample(all_files.front());
  } else {
    std::vector<std::string> accepted;
    for (const std::string& path : all_files) {
      if (IsAccepted(path)) accepted.push_back(path);
    }
    // In the tests, 40 dated file names give a best count of 80 and two give 4.
    dominant = DetectDominantPattern(accepted, candidates, 2);
    const PathDateReader path_dates(dominant);
    for (const std::string& path : accepted) {
      if (core->IsCancelRequested(this)) break;
      // Without a dominant pattern every accepted file may be sampled; with one, only files whose
      // path yields a valid date.
      if (dominant.ok && !path_dates.Read(path).valid) continue;
      if (sample(path)) break;
    }
  }
  // A tie goes to the JSON form: two text files and one JSON file give the text report, one of
  // each gives the JSON report.
  if (json_files.size() < text_files.size()) {
    // The one-file limit (102400 by default) applies whenever exactly one path was picked, the
    // smaller one otherwise.
    const int limit = all_files.size() == 1 ? single_file_limit_ : multi_file_limit_;
    AnalyzeTextFiles(all_files, text_files, limit, dominant, core);
    return;
  }
  AnalyzeJsonFiles(json_files, all_files, dominant, core);
}

std::vector<Article> ImportAnalysisTask::GetArticleJsonData(const std::string& path,
                                                            std::size_t limit,
                                                            TaskManagerAbstract* core) {
  std::vector<Article> articles;
  JsonLoadResult result;
  LoadArticleJsonItems(result, StripLongPathPrefix(path), /*use_range=*/true, &parse_cancel_,
                       [&](ValueTree& item) {
                         // Returning false ends the loading at this item.
                         if (core->IsCancelRequested(this)) return false;
                         // Later entries are parsed to the end of the file but not kept.
                         if (articles.size() < limit) articles.push_back(ArticleFromJson(item));
                         return true;
                       });
  // A cancelled read gives no entries at all, so the sample lambda drops the file instead of
  // keeping a partial list.
  if (result.cancelled) return {};
  return articles;
}

void ImportAnalysisTask::AnalyzeJsonFiles(const std::vector<JsonFileData>& json_files,
                                          const std::vector<std::string>& all_files,
                                          const DominantResult& dominant,
                                          TaskManagerAbstract* core) {
  StickyStop stop([this, core] { return core->IsCancelRequested(this); });
  result_json_ = WriteJsonAnalysisReport(json_files, all_files, dominant, base_, stop);
}

void ImportAnalysisTask::AnalyzeTextFiles(const std::vector<std::string>& all_files,
                                          std::vector<FileData>& text_files, int limit,
                                          const DominantResult& dominant,
                                          TaskManagerAbstract* core) {
  TextAnalysisOptions options;
  options.allFiles = all_files;
  options.diaryExtensions = extensions_;
  // A negative limit reads whole files.
  options.byteLimit = limit < 0 ? kReadWholeFile : static_cast<std::uint64_t>(limit);
  options.sampleLineCount = report_line_limit_;
  StickyStop stop([this, core] { return core->IsCancelRequested(this); });
  std::u16string report = AnalyzeTextDiaries(text_files, options, dominant, base_, stop);
  // A stopped run leaves result_json_ empty and the status untouched, which the stop test checks
  // as an empty report with status 0.
  if (!stop.stopped()) result_json_ = std::move(report);
}

}  // namespace quorvane
