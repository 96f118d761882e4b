// A word of the text analyses with its number of occurrences (or, as a link
// of a word-graph node, the link's value).
#ifndef VELMORA_COMMON_WORD_COUNT_H_
#define VELMORA_COMMON_WORD_COUNT_H_

#include <cstdint>
#include <string>

namespace quorvane {

struct WordCount {
  std::u16string word;
  std::uint64_t count = 0;

  bool operator==(const WordCount&) const = default;
};

// Most frequent first: the order of the analyses' rankings.
inline bool CountGreater(const WordCount& a, const WordCount& b) { return a.count > b.count; }

}  // namespace quorvane

#endif  // VELMORA_COMMON_WORD_COUNT_H_
