// The analysis of plain-text diaries for import: each sampled file is read
// up to a byte limit and cut into lines, heading candidates are found and
// compared across files, the dominant heading form cuts every file into
// entries, each entry is dated from its heading (or its file name), file
// references in the entries are located with the markers written around
// them, and everything is reported to the page as the "text" form of the
// analysis report.
#ifndef VELMORA_IMPORT_TEXT_DIARY_ANALYSIS_H_
#define VELMORA_IMPORT_TEXT_DIARY_ANALYSIS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/analysis_report.h"
#include "import/appear_records.h"
#include "import/import_records.h"

namespace quorvane {

// One entry of a file: lines [lineStart, lineEnd] and its heading line
// (-1 for a whole file without heading).
struct EntrySpan {
  std::string path;
  std::int32_t lineStart = 0;
  std::int32_t lineEnd = 0;
  std::int32_t landmark = -1;

  bool operator==(const EntrySpan&) const = default;
};

// Entries per file: each candidate of the heading's form opens one that
// runs to the line before the next one's first line (its landmark line
// above it included); a file without such a candidate is one entry.
std::vector<std::vector<EntrySpan>> GroupHeadingCandidates(const std::vector<FileData>& files,
                                                           const AppearPattern& heading,
                                                           const std::function<bool()>& cancel);

struct TextAnalysisOptions {
  std::vector<std::string> allFiles;         // every picked file
  std::vector<std::string> diaryExtensions;  // accepted extensions, without dots
  std::uint64_t byteLimit = 0;               // read of each file
  std::int64_t sampleLineCount = 0;          // first lines listed per file
};

class AttachmentReferenceFinder;
class PathDateReader;

// The analysis with one set of options and dominant file-name form, made
// ready once for any number of runs: what it looks for in every file (the
// picked files' names and extensions, the dates in their paths) is worked
// out here, not per run.
class TextDiaryAnalysis {
 public:
  // Throws when an expression fails to compile; `cancel` may end the
  // preparation early.
  TextDiaryAnalysis(TextAnalysisOptions options, DominantResult dominant,
                    const std::function<bool()>& cancel);
  ~TextDiaryAnalysis();
  TextDiaryAnalysis(const TextDiaryAnalysis&) = delete;
  TextDiaryAnalysis& operator=(const TextDiaryAnalysis&) = delete;

  // Reads and analyses `files` (paths set, lines and headings empty) and
  // writes the report. `base` is the running base date, moved forward by
  // each dated entry. Empty when `stop` held at any step. Throws when an
  // expression fails to compile.
  std::u16string Run(std::vector<FileData>& files, BaseDate& base, StickyStop& stop) const;

 private:
  TextAnalysisOptions options_;
  DominantResult dominant_;
  std::unique_ptr<AttachmentReferenceFinder> references_;
  std::unique_ptr<PathDateReader> path_dates_;
};

// One run of a fresh analysis.
std::u16string AnalyzeTextDiaries(std::vector<FileData>& files, const TextAnalysisOptions& options,
                                  const DominantResult& dominant, BaseDate& base, StickyStop& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_TEXT_DIARY_ANALYSIS_H_
