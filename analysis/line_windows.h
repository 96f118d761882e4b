// Parsing a long text in windows that end at line feeds, with exactly the
// result of one parse of the whole text.
//
// One parse of a long text is slow: the analyser keeps the whole lattice, so
// its memory is faulted in afresh and walked cold. Parsing line by line is
// fast but not the same: a line feed is white space to the analyser, and the
// connection cost between the word before it and the word after it still
// chooses both (a line may end in another word than alone).
//
// So each window is checked against the whole-text parse. The best paths to
// all the nodes that end at a window's last line feed share their beginning
// (they meet at one node, settled); since every longer path goes through one
// of those nodes, the whole-text parse takes that beginning too. The next
// window starts at a settled node, which it must take as its first word: it
// is parsed from that node on, and it counts only when the best paths to its
// own last nodes all go through that node (then it costs the same as in the
// whole text, up to a constant, and ties are broken in the same order). A
// window that fails the check is parsed again from an earlier settled node,
// and the whole text is parsed at once when none is left.
#ifndef VELMORA_ANALYSIS_LINE_WINDOWS_H_
#define VELMORA_ANALYSIS_LINE_WINDOWS_H_

#include <mecab.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace quorvane {

// Returns false to stop the walk.
using NodeVisitor = std::function<bool(const MeCab::Node& node)>;

// How a text was parsed (for tests).
struct WindowCounts {
  std::size_t windows = 0;   // parses of a window
  std::size_t retries = 0;   // windows parsed again from an earlier start
  std::size_t extended = 0;  // windows that settled nothing, parsed again longer
  bool whole = false;        // the rest of the text parsed at once
};

// Calls visit(node) for every node of the best path of `text` as one parse
// of the whole text gives it (start and end nodes included; surfaces point
// into `text`), until visit returns false. Windows hold at least `window_bytes` of text. A node
// lives until the next window is parsed. Returns false when visit stopped
// the walk or the analyser failed.
bool ParseInLineWindows(MeCab::Tagger& tagger, MeCab::Lattice& lattice, std::string_view text,
                        std::size_t window_bytes, const NodeVisitor& visit,
                        WindowCounts* counts = nullptr);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_LINE_WINDOWS_H_
