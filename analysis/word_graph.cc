#include "analysis/word_graph.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace quorvane {
namespace {

constexpr std::size_t kWholeRow = std::numeric_limits<std::size_t>::max();

// Occurrences of a word whose positions ascend with their place in the row
// (a row lists its tags, then its compounds, each in text order: two runs).
struct OccurrenceRun {
  std::vector<std::size_t> indexes;
  std::vector<std::uint64_t> positions;
};

// One distinct word of a row.
struct RowWord {
  const std::u16string* text = nullptr;
  std::size_t first = 0;  // index of its first occurrence
  std::size_t second = kWholeRow;
  std::vector<OccurrenceRun> runs;

  void Add(std::size_t index, std::uint64_t position) {
    if (runs.empty()) {
      first = index;
    } else if (second == kWholeRow) {
      second = index;
    }
    if (runs.empty() || runs.back().positions.back() > position) runs.emplace_back();
    runs.back().indexes.push_back(index);
    runs.back().positions.push_back(position);
  }

  // The smallest distance from `position` to an occurrence at index `cut`
  // or before.
  std::uint64_t NearestUpTo(std::uint64_t position, std::size_t cut) const {
    std::uint64_t nearest = std::numeric_limits<std::uint64_t>::max();
    for (const OccurrenceRun& run : runs) {
      const auto count = static_cast<std::size_t>(
          std::upper_bound(run.indexes.begin(), run.indexes.end(), cut) - run.indexes.begin());
      if (count == 0) break;  // later runs start later in the row
      const auto begin = run.positions.begin();
      const auto end = begin + static_cast<std::ptrdiff_t>(count);
      const auto after = std::lower_bound(begin, end, position);
      if (after != end) nearest = std::min(nearest, *after - position);
      if (after != begin) nearest = std::min(nearest, position - *(after - 1));
    }
    return nearest;
  }
};

// The distinct words of a row, in order of first appearance.
struct RowWords {
  std::vector<RowWord> words;
  std::vector<std::size_t> word_of;  // per occurrence

  explicit RowWords(const std::vector<PlacedWord>& row) {
    std::unordered_map<std::u16string_view, std::size_t> ids;
    word_of.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      const auto [it, inserted] = ids.try_emplace(row[i].word, words.size());
      if (inserted) {
        words.emplace_back();
        words.back().text = &row[i].word;
      }
      words[it->second].Add(i, row[i].position);
      word_of.push_back(it->second);
    }
  }

  // The first distinct word other than `skip`, and the next after `from`.
  static std::size_t FirstOther(std::size_t skip) { return skip == 0 ? 1 : 0; }
  static std::size_t NextOther(std::size_t from, std::size_t skip) {
    std::size_t next = from + 1;
    if (next == skip) ++next;
    return next;
  }
};

// The last row index whose Q the pairing of P (word `own`) reaches, kWholeRow
// when it reaches the end: the update after which the node has reached the
// limit ends it.
std::size_t PairingCut(const RowWords& row, std::size_t own, const GraphNodeLinks& node,
                       bool new_node, std::int64_t limit) {
  const std::size_t none = row.words.size();
  std::size_t other = RowWords::FirstOther(own);
  if (other >= none) return kWholeRow;
  std::size_t links = node.links.size();
  if (new_node) {
    // The first Q makes the node with one link and is not tested; every
    // later update is, and a node full at one link stops at the next Q.
    links = 1;
    const std::size_t next_word = RowWords::NextOther(other, own);
    if (ReachesLimit(links, limit)) {
      std::size_t cut = row.words[other].second;
      if (next_word < none) cut = std::min(cut, row.words[next_word].first);
      return cut;
    }
    other = next_word;
  } else if (ReachesLimit(links, limit)) {
    return row.words[other].first;
  }
  for (; other < none; other = RowWords::NextOther(other, own)) {
    if (!new_node && node.links.Contains(*row.words[other].text)) continue;
    if (ReachesLimit(++links, limit)) return row.words[other].first;
  }
  return kWholeRow;
}

}  // namespace

void PairRowWords(const std::vector<PlacedWord>& row, std::int64_t link_limit, WordGraph& graph) {
  const RowWords words(row);
  const std::size_t none = words.words.size();
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::size_t own = words.word_of[i];
    GraphNodeLinks* node = graph.Find(row[i].word);
    const bool new_node = node == nullptr;
    if (new_node) {
      if (RowWords::FirstOther(own) >= none) continue;  // nothing to link
      node = &graph.At(row[i].word);
    }
    const std::size_t cut = PairingCut(words, own, *node, new_node, link_limit);
    for (std::size_t other = RowWords::FirstOther(own);
         other < none && words.words[other].first <= cut; other = RowWords::NextOther(other, own)) {
      const RowWord& word = words.words[other];
      const std::uint64_t distance = word.NearestUpTo(row[i].position, cut);
      if (std::uint64_t* value = node->links.Find(*word.text)) {
        *value = std::min(*value, distance);
      } else {
        node->links.At(*word.text, distance);
      }
    }
    ++node->count;
  }
}

void LinkAroundCentre(const std::vector<PlacedWord>& row, const std::u16string& centre,
                      const std::vector<std::uint64_t>& occurrences, std::int64_t window,
                      std::int64_t link_limit, WordGraph& graph) {
  if (occurrences.empty() || window < 0) return;
  GraphNodeLinks* node = nullptr;
  for (const PlacedWord& word : row) {
    // The centre word itself and its parts are not linked.
    if (centre.find(word.word) != std::u16string::npos) continue;
    const auto after = std::lower_bound(occurrences.begin(), occurrences.end(), word.position);
    std::uint64_t distance = std::numeric_limits<std::uint64_t>::max();
    if (after != occurrences.end()) distance = *after - word.position;
    if (after != occurrences.begin()) distance = std::min(distance, word.position - *(after - 1));
    if (distance > static_cast<std::uint64_t>(window)) continue;
    if (node == nullptr) node = &graph.At(centre);
    if (std::uint64_t* value = node->links.Find(word.word)) {
      *value += distance;
    } else {
      node->links.At(word.word, distance);
    }
    ++node->count;
    if (ReachesLimit(node->links.size(), link_limit)) return;
  }
}

std::vector<std::uint64_t> FindOccurrences(std::string_view text, std::string_view word) {
  std::vector<std::uint64_t> offsets;
  if (word.empty()) return offsets;
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + word.size())) {
    offsets.push_back(at);
  }
  return offsets;
}

std::vector<WordGraphNode> SelectGraphNodes(const WordGraph& graph, std::int64_t node_limit) {
  // Ranked by place first; only the chosen nodes' links are copied.
  const auto& entries = graph.entries();
  std::vector<std::size_t> ranked(std::min(entries.size(), kMaxGraphCandidates));
  for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].second.count > entries[b].second.count;
  });
  std::vector<WordGraphNode> result;
  for (std::size_t index : ranked) {
    const auto& [word, node] = entries[index];
    WordGraphNode chosen{word, node.count, {}};
    chosen.links.reserve(node.links.size());
    for (const auto& [linked, value] : node.links.entries())
      chosen.links.push_back({linked, value});
    result.push_back(std::move(chosen));
    if (ReachesLimit(result.size(), node_limit)) break;
  }
  return result;
}

}  // namespace quorvane
