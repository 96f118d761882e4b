/*
 * Builds and runs an Aho-Corasick automaton over bytes. Add grows a trie in nodes_, with node 0 as
 * the root, and stores each pattern's index in the node where it ends. Build then sets fail and
 * output_link breadth-first, and ContainsAny and Replace walk the automaton with Step. An Add
 * after Build clears linked_, so the scans throw until Build runs again.
 */
#include "import/literal_replacer.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace quorvane {

// Binary search over the node's edges, which Add keeps sorted by byte; -1 when no edge has this
// byte.
int LiteralReplacer::Child(int node, unsigned char byte) const {
  const auto& next = nodes_[static_cast<std::size_t>(node)].next;
  const auto it =
      std::lower_bound(next.begin(), next.end(), byte,
                       [](const auto& edge, unsigned char b) { return edge.first < b; });
  return it != next.end() && it->first == byte ? it->second : -1;
}

// Follows fail links until a node has an edge for the byte; at the root without one, the walk
// stays at the root and the partial match is dropped.
int LiteralReplacer::Step(int node, unsigned char byte) const {
  for (;;) {
    const int child = Child(node, byte);
    if (child >= 0) return child;
    if (node == 0) return 0;
    node = nodes_[static_cast<std::size_t>(node)].fail;
  }
}

void LiteralReplacer::Add(std::string_view pattern, std::string replacement) {
  if (pattern.empty()) return;
  int node = 0;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    int child = Child(node, byte);
    if (child < 0) {
      child = static_cast<int>(nodes_.size());
      auto& next = nodes_[static_cast<std::size_t>(node)].next;
      next.insert(std::lower_bound(next.begin(), next.end(), std::make_pair(byte, 0)),
                  {byte, child});
      nodes_.emplace_back();
    }
    node = child;
  }
  Node& end = nodes_[static_cast<std::size_t>(node)];
  // A repeated pattern keeps its first replacement.
  if (end.output >= 0) return;
  end.output = static_cast<int>(replacements_.size());
  replacements_.push_back(std::move(replacement));
  lengths_.push_back(pattern.size());
  longest_ = std::max(longest_, pattern.size());
  linked_ = false;
}

void LiteralReplacer::Build() {
  std::deque<int> queue;
  for (const auto& [byte, child] : nodes_[0].next) {
    nodes_[static_cast<std::size_t>(child)].fail = 0;
    queue.push_back(child);
  }
  while (!queue.empty()) {
    const int node = queue.front();
    queue.pop_front();
    for (const auto& [byte, child] : nodes_[static_cast<std::size_t>(node)].next) {
      // Breadth-first order means every shallower node already has its fail link, so stepping from
      // the parent's fail node with the same byte gives the longest proper suffix that is also in
      // the trie.
      const int fail = Step(nodes_[static_cast<std::size_t>(node)].fail, byte);
      Node& c = nodes_[static_cast<std::size_t>(child)];
      c.fail = fail;
      const Node& f = nodes_[static_cast<std::size_t>(fail)];
      // Skips fail nodes that end no pattern, so the output walk below visits only nodes that end
      // one.
      c.output_link = f.output >= 0 ? fail : f.output_link;
      queue.push_back(child);
    }
  }
  linked_ = true;
}

void LiteralReplacer::RequireBuilt() const {
  if (!linked_) throw std::logic_error("LiteralReplacer used before Build");
}

bool LiteralReplacer::ContainsAny(std::string_view text) const {
  RequireBuilt();
  if (replacements_.empty()) return false;
  int state = 0;
  for (const char c : text) {
    state = Step(state, static_cast<unsigned char>(c));
    const Node& here = nodes_[static_cast<std::size_t>(state)];
    if (here.output >= 0 || here.output_link >= 0) return true;
  }
  return false;
}

std::string LiteralReplacer::Replace(std::string_view text) const {
  RequireBuilt();
  if (replacements_.empty()) return std::string(text);
  struct Match {
    std::size_t start;
    int pattern = -1;
  } best{0};
  std::string out;
  std::size_t copied = 0;  // text before this is in `out`
  std::size_t position = 0;
  int state = 0;
  for (;;) {
    // No match starting at or before best.start can end past this point.
    if (best.pattern >= 0 && (position == text.size() || position - best.start >= longest_)) {
      out.append(text, copied, best.start - copied);
      out += replacements_[static_cast<std::size_t>(best.pattern)];
      copied = best.start + lengths_[static_cast<std::size_t>(best.pattern)];
      // The scan starts afresh behind the match, as if the text began there.
      position = copied;
      state = 0;
      best.pattern = -1;
      continue;
    }
    if (position == text.size()) break;
    state = Step(state, static_cast<unsigned char>(text[position]));
    ++position;
    const Node& here = nodes_[static_cast<std::size_t>(state)];
    // Every pattern ending at this byte, the node's own first and then along output_link; the
    // earliest start wins, and on equal starts the lower index, which Add gave to the earlier
    // pattern.
    for (int node = here.output >= 0 ? state : here.output_link; node >= 0;
         node = nodes_[static_cast<std::size_t>(node)].output_link) {
      const int pattern = nodes_[static_cast<std::size_t>(node)].output;
      const std::size_t start = position - lengths_[static_cast<std::size_t>(pattern)];
      if (best.pattern < 0 || start < best.start ||
          (start == best.start && pattern < best.pattern)) {
        best = {start, pattern};
      }
    }
  }
  // The rest after the last replacement, or the whole text when nothing matched.
  out.append(text, copied);
  return out;
}

}  // namespace quorvane
