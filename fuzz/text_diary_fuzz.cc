// The per-file pipeline of the text-diary analysis on one file whose bytes
// are the input: loading and encoding detection, heading candidates and
// statistics, entries, dates, file references, separators and the report,
// which must be valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/text_conversion.h"
#include "fuzz/fuzz_input.h"
#include "import/text_diary_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  const fuzz::MemoryFile file(data, size);
  std::vector<FileData> files = {{file.path(), {}, {}}};
  TextAnalysisOptions options;
  // Picked beside the diary: names the text may mention.
  options.allFiles = {file.path(),  "/p/photo.jpg", "/p/photos/2024/photo.jpg",
                      "/p/a-1.png", "/p/1.png",     "/p/2024-01-02.txt"};
  options.diaryExtensions = {"txt"};
  options.byteLimit = 30720;
  options.sampleLineCount = 5;
  BaseDate base{2001, 2, 3};
  StickyStop stop([] { return false; });
  const std::u16string report = AnalyzeTextDiaries(files, options, DominantResult{}, base, stop);
  if (report.empty()) std::abort();  // nothing stopped it
  const nlohmann::json parsed = nlohmann::json::parse(WideToUtf8(report));
  if (parsed["type"] != "text" || parsed["entities"].size() != 1) std::abort();
  return 0;
}
