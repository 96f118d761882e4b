// The separator analysis over lines and reference spans taken from the
// input: both variants agree, and the winning markers are texts that stand
// next to some reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "import/heading_candidates.h"
#include "import/separator_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  fuzz::Choices choices(data, size);
  const std::size_t window = 1 + choices.Pick(64);
  const std::size_t span_count = choices.Pick(16);
  std::vector<std::size_t> picks;
  for (std::size_t i = 0; i < span_count * 4; ++i) picks.push_back(choices.Pick(256));
  std::vector<FileData> files(1);
  files[0].lines = SplitLines(choices.rest());
  std::vector<ReferenceSpan> spans;
  std::vector<ImportReferenceRecord> records;
  for (std::size_t i = 0; i < span_count; ++i) {
    // Some spans out of range or reversed on purpose.
    ReferenceSpan span{picks[4 * i] % 2, picks[4 * i + 1] % (files[0].lines.size() + 1),
                       picks[4 * i + 2], picks[4 * i + 2] + picks[4 * i + 3] % 16};
    if (picks[4 * i + 3] % 7 == 0) std::swap(span.start, span.end);
    spans.push_back(span);
    if (span.fileIndex == 0 && span.lineIndex < files[0].lines.size())
      records.push_back({files[0].lines[span.lineIndex], span.start, span.end});
  }
  const auto never = [] { return false; };
  const SeparatorResult analysis = AnalyzeSeparators(files, spans, never, window);
  SeparatorResult import = AnalyzeSeparatorsImport(records, never, window);
  import.matchCount = analysis.matchCount;
  if (!(analysis == import)) std::abort();
  if (analysis.count == 0 && (!analysis.left.empty() || !analysis.right.empty())) std::abort();
  if (analysis.left.size() > window || analysis.right.size() > window) std::abort();
  return 0;
}
