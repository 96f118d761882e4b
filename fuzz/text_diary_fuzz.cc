// The per-file pipeline of the text-diary analysis on one file whose bytes
// are the input: loading and encoding detection, heading candidates and
// statistics, entries, dates, file references, separators and the report,
// which must be valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "import/text_diary_analysis.h"

namespace {

using namespace quorvane;

// The file every input is written to, and the analysis made ready once for
// it, as an import analyses many files with one preparation.
struct Prepared {
  fuzz::MemoryFile diary;
  TextDiaryAnalysis analysis{Options(diary.path()), DominantResult{}, [] { return false; }};

  static TextAnalysisOptions Options(const std::string& diary) {
    TextAnalysisOptions options;
    // Picked beside the diary: names the text may mention.
    options.allFiles = {diary,        "/p/photo.jpg", "/p/photos/2024/photo.jpg",
                        "/p/a-1.png", "/p/1.png",     "/p/2024-01-02.txt"};
    options.diaryExtensions = {"txt"};
    options.byteLimit = 30720;
    options.sampleLineCount = 5;
    return options;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Prepared prepared;
  prepared.diary.Hold(data, size);
  std::vector<FileData> files = {{prepared.diary.path(), {}, {}}};
  BaseDate base{2001, 2, 3};
  StickyStop stop([] { return false; });
  const std::u16string report = prepared.analysis.Run(files, base, stop);
  if (report.empty()) std::abort();  // nothing stopped it
  // Checked without building it: valid JSON of the text kind, one entity
  // (a key's quotes are the only ones left unescaped).
  if (!nlohmann::json::accept(report) || !report.starts_with(uR"({"type":"text",)")) std::abort();
  const std::size_t entity = report.find(uR"("filepath":)");
  if (entity == std::u16string::npos ||
      report.find(uR"("filepath":)", entity + 1) != std::u16string::npos) {
    std::abort();
  }
  return 0;
}
