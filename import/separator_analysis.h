// The marker texts written around file references in a text diary, such as
// "[img:" before a file name and "]" after it: a few bytes on each side of
// every reference give candidate markers, every pair of them is counted, and
// the most frequent pair (then both present, then the longer, then a
// matching bracket pair) wins.
#ifndef VELMORA_IMPORT_SEPARATOR_ANALYSIS_H_
#define VELMORA_IMPORT_SEPARATOR_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_records.h"

namespace quorvane {

// Bytes looked at on either side of a reference.
inline constexpr std::size_t kSeparatorWindow = 48;

// A reference in an analysed file: byte span [start, end) in one line.
struct ReferenceSpan {
  std::size_t fileIndex = 0;
  std::size_t lineIndex = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// A reference as the import records it: the line and the span in it.
struct ImportReferenceRecord {
  std::string line;
  std::size_t start = 0;
  std::size_t end = 0;
};

struct SeparatorResult {
  std::string left;
  std::string right;
  std::int64_t count = 0;      // how often the winning pair was counted
  std::size_t matchCount = 0;  // references given
  std::size_t window = 0;

  bool operator==(const SeparatorResult&) const = default;
};

SeparatorResult AnalyzeSeparators(const std::vector<FileData>& files,
                                  const std::vector<ReferenceSpan>& spans,
                                  const std::function<bool()>& stop, std::size_t window);
SeparatorResult AnalyzeSeparatorsImport(const std::vector<ImportReferenceRecord>& records,
                                        const std::function<bool()>& stop, std::size_t window);

// Candidate markers, best guesses first, always ending with "" (no marker)
// and at most 8 long.
std::vector<std::string> CollectLeftMarkers(std::string_view before);
std::vector<std::string> CollectRightMarkers(std::string_view after);
void AddKeyMarkers(std::string_view view, std::vector<std::string>& list);
void AddLeadingMarkers(std::string_view view, std::vector<std::string>& list);

// Printable ASCII that is neither a letter, a digit nor "_".
bool IsMarkChar(unsigned char c);
void PushUniqueNonEmpty(std::vector<std::string>& list, std::string text);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_SEPARATOR_ANALYSIS_H_
