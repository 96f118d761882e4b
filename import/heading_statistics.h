// The second stage of reading a text diary: every heading candidate is
// compared with every other candidate of its form (same expression, same
// captured separators) across all files, character by character to the left
// and right of the date, to find the markers usually written around it and
// whether a repeated line stands above it; then the most common form with
// its markers is chosen as the diary's heading, date and time appearance.
#ifndef VELMORA_IMPORT_HEADING_STATISTICS_H_
#define VELMORA_IMPORT_HEADING_STATISTICS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/appear_records.h"
#include "import/import_records.h"

namespace quorvane {

struct CodePoint {
  std::int32_t value = 0;
  std::int64_t byteOffset = 0;
  std::int64_t byteLength = 0;

  bool operator==(const CodePoint&) const = default;
};

// Plain UTF-8 decoding (overlong forms and surrogates pass). Throws
// std::runtime_error "Invalid UTF-8 lead byte" or "Invalid UTF-8".
std::vector<CodePoint> DecodeUtf8(std::string_view text);

// Levenshtein distance over bytes.
std::int32_t EditDistance(std::string_view a, std::string_view b);

struct MarkerTally {
  std::int32_t count = 0;
  std::int32_t runLength = 0;
  std::vector<std::string> run;  // the whole context that first showed the winner

  bool operator==(const MarkerTally&) const = default;
};

// Counts every prefix of every context; the most frequent prefix wins (the
// first seen on a tie) and carries the whole context it first came with.
// Nothing when there is nothing to count or `cancel` answered true first.
std::optional<MarkerTally> MostFrequentContext(
    const std::vector<std::vector<std::string>>& contexts, const std::function<bool()>& cancel);

// Fills leftCount, rightCount, the runs, texts and landmarkLines of every
// candidate, then chooses the form. Lines outside a file's `lines` count as
// lines without characters.
TextAppears AnalyzeHeadingStatistics(std::vector<FileData>& files,
                                     const std::function<bool()>& cancel);

// Groups the candidates by form and marker counts: the date group is the
// largest non-time group (then the larger score sum, then the larger best
// score, then the first seen), the time group likewise among time groups.
TextAppears ChooseHeadingForm(const std::vector<FileData>& files,
                              const std::function<bool()>& cancel);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_HEADING_STATISTICS_H_
