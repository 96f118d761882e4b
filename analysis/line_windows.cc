#include "analysis/line_windows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvane {
namespace {

// The part of speech a window prefers to start at: punctuation and other
// symbols are chosen at the start of a text just as after a word, where a
// bound word (an ending, a particle) is not.
constexpr std::string_view kSymbolFeature = "記号,";

// How far back a window may start again: settled nodes kept, and starts
// tried for one window before the rest of the text is parsed at once (so a
// text on which windows keep failing costs a few windows more than one
// parse, not many).
constexpr std::size_t kMaxStarts = 16;
constexpr std::size_t kMaxRetries = 3;

// A node of a settled beginning, as a window that starts there finds it
// again: the analyser's look-up at the start of its surface gives the same
// nodes in the same order, so its place among them names it.
struct SettledNode {
  std::size_t offset = 0;  // of its surface in the text
  std::size_t index = 0;   // among the nodes of that look-up
  bool symbol = false;
};

std::size_t EndOf(const MeCab::Node& node, const char* base) {
  return static_cast<std::size_t>(node.surface - base) + node.length;
}

// Whether the best path to `node` goes through `start`.
bool PathGoesThrough(const MeCab::Node* node, const MeCab::Node* start) {
  for (; node != nullptr; node = node->prev) {
    if (node == start) return true;
  }
  return false;
}

// The last node that the best paths to all the nodes ending at `end` share.
const MeCab::Node* MeetingNode(const MeCab::Lattice& lattice, const char* base, std::size_t end) {
  const MeCab::Node* met = nullptr;
  for (const MeCab::Node* node = lattice.end_nodes(end); node != nullptr; node = node->enext) {
    if (node->stat == MECAB_EOS_NODE) continue;
    if (met == nullptr) {
      met = node;
      continue;
    }
    // Ends fall strictly along a path, so step back the later one (both
    // when they end together) until the two paths meet.
    const MeCab::Node* other = node;
    while (met != other && met != nullptr && other != nullptr) {
      const std::size_t a = EndOf(*met, base);
      const std::size_t b = EndOf(*other, base);
      if (a >= b) met = met->prev;
      if (b >= a) other = other->prev;
    }
    if (met != other) return nullptr;
  }
  return met;
}

// Whether the analyser reads a line feed as white space in front of a word
// of any class, never as part of a word (so no node of a whole-text parse
// crosses one), and the tagger gives one best path.
bool LineFeedsSeparateWords(MeCab::Tagger& tagger) {
  static constexpr std::string_view kProbes[] = {"a\na",   "あ\nあ", "ア\nア",
                                                 "亜\n亜", "1\n1",   "。\n。"};
  for (std::string_view probe : kProbes) {
    const std::size_t half = probe.find('\n');
    std::size_t words = 0;
    for (const MeCab::Node* node = tagger.parseToNode(probe.data(), probe.size()); node != nullptr;
         node = node->next) {
      if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
      if (node->isbest != 1) return false;
      const std::size_t begin = static_cast<std::size_t>(node->surface - probe.data());
      if (begin < half && begin + node->length > half) return false;
      if (begin > half && node->rlength != node->length + (begin == half + 1 ? 1 : 0)) {
        return false;
      }
      ++words;
    }
    if (words < 2) return false;
  }
  return true;
}

class WindowedParse {
 public:
  WindowedParse(MeCab::Tagger& tagger, MeCab::Lattice& lattice, std::string_view text,
                std::size_t window_bytes, const NodeVisitor& visit, WindowCounts& counts)
      : tagger_(tagger),
        lattice_(lattice),
        text_(text),
        window_bytes_(window_bytes),
        visit_(visit),
        counts_(counts) {}

  bool Run() {
    std::size_t least = window_bytes_;
    std::size_t retries = 0;  // of the window being settled
    for (;;) {
      const std::size_t start = starts_.empty() ? 0 : starts_.back().offset;
      const std::size_t end = WindowEnd(std::max(start + least, boundary_ + 1));
      ++counts_.windows;
      lattice_.set_sentence(text_.data() + start, end - start);
      if (!tagger_.parse(&lattice_)) return ParseWhole();
      const char* base = text_.data() + start;
      const MeCab::Node* first = starts_.empty() ? lattice_.bos_node() : NthStartNode();
      const MeCab::Node* eos = lattice_.eos_node();
      const bool last = end == text_.size();
      const std::size_t boundary = start + EndOf(*eos->prev, base);
      const MeCab::Node* settled = last ? eos : MeetingNode(lattice_, base, boundary - start);
      if (first == nullptr || settled == nullptr || !PathGoesThrough(settled, first)) {
        // The window's own start won against its settled first word.
        if (starts_.size() > 1 && retries < kMaxRetries) {
          starts_.pop_back();
          ++retries;
          ++counts_.retries;
          continue;
        }
        return ParseWhole();
      }
      if (!last && (settled == first || boundary <= boundary_)) {
        ++counts_.extended;
        least = 2 * (end - start) + 1;
        continue;
      }
      if (!Emit(settled, first, base)) return false;
      if (last) return true;
      KeepStarts(settled, first, base, start);
      boundary_ = boundary;
      least = window_bytes_;
      retries = 0;
    }
  }

  // One parse of the whole text, the nodes visited already skipped.
  bool ParseWhole() {
    counts_.whole = true;
    const MeCab::Node* node = tagger_.parseToNode(text_.data(), text_.size());
    if (node == nullptr) return false;
    for (; node != nullptr; node = node->next) {
      const bool visited =
          node->stat == MECAB_BOS_NODE
              ? begun_
              : node->stat != MECAB_EOS_NODE && EndOf(*node, text_.data()) <= emitted_end_;
      if (!visited && !visit_(*node)) return false;
    }
    return true;
  }

 private:
  // The first line feed at or after `from`, or the end of the text.
  std::size_t WindowEnd(std::size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* feed = std::memchr(text_.data() + from, '\n', text_.size() - from);
    return feed == nullptr
               ? text_.size()
               : static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data());
  }

  const MeCab::Node* NthStartNode() const {
    const MeCab::Node* node = lattice_.begin_nodes(0);
    for (std::size_t i = 0; i < starts_.back().index && node != nullptr; ++i) node = node->bnext;
    return node;
  }

  // Visits the path after `first` up to `last`, less what was visited.
  bool Emit(const MeCab::Node* last, const MeCab::Node* first, const char* base) {
    path_.clear();
    for (const MeCab::Node* node = last; node != first; node = node->prev) path_.push_back(node);
    if (first->stat == MECAB_BOS_NODE && !begun_) path_.push_back(first);
    const std::size_t offset = static_cast<std::size_t>(base - text_.data());
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      const MeCab::Node& node = **it;
      if (node.stat == MECAB_BOS_NODE) {
        begun_ = true;
      } else if (node.stat != MECAB_EOS_NODE) {
        const std::size_t end = offset + EndOf(node, base);
        if (end <= emitted_end_) continue;
        emitted_end_ = end;
      }
      if (!visit_(node)) return false;
    }
    return true;
  }

  // Adds the settled path after `first` to the starts of the next window,
  // the latest symbol on it tried first, then the nodes before it.
  void KeepStarts(const MeCab::Node* settled, const MeCab::Node* first, const char* base,
                  std::size_t offset) {
    path_.clear();
    for (const MeCab::Node* node = settled; node != first; node = node->prev) path_.push_back(node);
    const std::size_t kept_before = starts_.size();
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      const MeCab::Node& node = **it;
      const std::size_t lookup = EndOf(node, base) - node.rlength;
      SettledNode kept{static_cast<std::size_t>(node.surface - base) + offset, 0,
                       std::string_view(node.feature).starts_with(kSymbolFeature)};
      for (const MeCab::Node* other = lattice_.begin_nodes(lookup); other != &node;
           other = other->bnext) {
        ++kept.index;
      }
      starts_.push_back(kept);
    }
    const auto added = starts_.rend() - static_cast<std::ptrdiff_t>(kept_before);
    const auto symbol =
        std::find_if(starts_.rbegin(), added, [](const SettledNode& node) { return node.symbol; });
    if (symbol != added) starts_.erase(symbol.base(), starts_.end());
    if (starts_.size() > kMaxStarts) {
      starts_.erase(starts_.begin(), starts_.end() - static_cast<std::ptrdiff_t>(kMaxStarts));
    }
  }

  MeCab::Tagger& tagger_;
  MeCab::Lattice& lattice_;
  const std::string_view text_;
  const std::size_t window_bytes_;
  const NodeVisitor& visit_;
  WindowCounts& counts_;

  std::vector<SettledNode> starts_;  // settled nodes a window may start at, latest last
  std::vector<const MeCab::Node*> path_;
  std::size_t boundary_ = 0;     // the last window's last end of a word
  std::size_t emitted_end_ = 0;  // the end of the last word visited
  bool begun_ = false;           // the start node was visited
};

}  // namespace

bool ParseInLineWindows(MeCab::Tagger& tagger, MeCab::Lattice& lattice, std::string_view text,
                        std::size_t window_bytes, const NodeVisitor& visit, WindowCounts* counts) {
  WindowCounts ignored;
  WindowedParse parse(tagger, lattice, text, window_bytes, visit, counts ? *counts : ignored);
  const std::size_t feed = text.find('\n', window_bytes);
  if (feed == std::string_view::npos || !LineFeedsSeparateWords(tagger)) return parse.ParseWhole();
  return parse.Run();
}

}  // namespace quorvane
