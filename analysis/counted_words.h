// The counted word lists of the word analyses: counts kept in order of first
// insertion (with a hash index for look-ups) and ranked by count, highest
// first, equal counts keeping that order, so the same diary always gives the
// same words.
#ifndef VELMORA_ANALYSIS_COUNTED_WORDS_H_
#define VELMORA_ANALYSIS_COUNTED_WORDS_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/insertion_ordered_map.h"
#include "common/word_count.h"

namespace quorvane {

using WordCounts = InsertionOrderedMap<std::uint64_t>;

// The words and counts, most frequent first; the map is empty afterwards.
inline std::vector<WordCount> RankByCount(WordCounts& counts) {
  std::vector<WordCount> ranked;
  ranked.reserve(counts.size());
  for (auto& [word, count] : counts.Take()) ranked.push_back({std::move(word), count});
  std::stable_sort(ranked.begin(), ranked.end(), CountGreater);
  return ranked;
}

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_COUNTED_WORDS_H_
