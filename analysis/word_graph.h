// The word graph of the word-graph task: nodes are words, links join words
// of the same entry and carry a distance in bytes of the entry text.
#ifndef VELMORA_ANALYSIS_WORD_GRAPH_H_
#define VELMORA_ANALYSIS_WORD_GRAPH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/hashtag_scanner.h"
#include "analysis/insertion_ordered_map.h"
#include "core/task_result.h"

namespace quorvane {

// At most this many nodes enter the ranking.
inline constexpr std::size_t kMaxGraphCandidates = 10000;

struct GraphNodeLinks {
  // Occurrences counted for the node (see PairRowWords, LinkAroundCentre).
  std::uint64_t count = 0;
  // Linked word -> value, in the order the links were made.
  InsertionOrderedMap<std::uint64_t> links;
};
using WordGraph = InsertionOrderedMap<GraphNodeLinks>;

// Whether `size` links or nodes have reached the page's limit (a limit of 0
// or less is always reached).
inline bool ReachesLimit(std::size_t size, std::int64_t limit) {
  return limit <= 0 || size >= static_cast<std::uint64_t>(limit);
}

// The graph without a centre word, for one row's words (tags, then
// compounds, each occurrence with its position). For each word P and each
// word Q of the row in order, Q's text differing from P's: P's link to Q
// keeps the smallest distance seen; after each update, once P's node has at
// least `link_limit` links, the rest of the row is skipped for that P (so a
// full node still gains one link per P). A node is made at P's first Q. Each
// occurrence of a word that has a node after its pairing adds 1 to the
// node's count, so frequent words rank first.
//
// Computed from each distinct word's positions instead of pairing every two
// occurrences: the cost grows with occurrences times distinct words, not with
// the square of a row that repeats a few words many times.
void PairRowWords(const std::vector<PlacedWord>& row, std::int64_t link_limit, WordGraph& graph);

// The graph around a centre word, for one row: each word of the row that
// does not occur in the centre word and whose distance to the nearest of
// `occurrences` (sorted byte offsets) is at most `window` is linked to the
// centre's node with its distance added, and the node's count grows by 1;
// once the node has `link_limit` links the rest of the row is skipped.
void LinkAroundCentre(const std::vector<PlacedWord>& row, const std::u16string& centre,
                      const std::vector<std::uint64_t>& occurrences, std::int64_t window,
                      std::int64_t link_limit, WordGraph& graph);

// Offsets of the non-overlapping occurrences of `word` in `text`, from the left.
std::vector<std::uint64_t> FindOccurrences(std::string_view text, std::string_view word);

// The result: the first kMaxGraphCandidates nodes in insertion order, ranked
// by count (equal counts in insertion order), appended until the result holds
// at least `node_limit` nodes (tested after each one, so a limit of 0 or 1
// gives one node).
std::vector<WordGraphNode> SelectGraphNodes(const WordGraph& graph, std::int64_t node_limit);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_WORD_GRAPH_H_
