// Replacing many literal texts in one pass: every pattern goes into one
// Aho-Corasick automaton, and a left-to-right scan replaces at each place
// the match that starts first (of those starting there, the pattern given
// first). What was put in is never scanned again, so a replacement holding
// another pattern's text stays whole. The same automaton also tells whether
// a text holds any of the patterns at all.
#ifndef VELMORA_IMPORT_LITERAL_REPLACER_H_
#define VELMORA_IMPORT_LITERAL_REPLACER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

class LiteralReplacer {
 public:
  // (pattern, replacement) in order of preference; empty patterns and
  // repeats of an earlier pattern are passed over. Replacements are written
  // as they are.
  void Add(std::string_view pattern, std::string replacement);

  bool empty() const { return replacements_.empty(); }

  // Completes the automaton; call after the last Add and before the scans.
  void Build();

  // The text with every match replaced; linear in the text while matches are
  // sparse, and never more than the text's length times the longest pattern.
  std::string Replace(std::string_view text) const;

  // Whether any pattern occurs in the text; one pass.
  bool ContainsAny(std::string_view text) const;

 private:
  struct Node {
    std::vector<std::pair<unsigned char, int>> next;  // sorted by byte
    int fail = 0;
    int output = -1;       // the pattern ending here, or -1
    int output_link = -1;  // the nearest node on the fail chain with an output
  };

  int Child(int node, unsigned char byte) const;
  int Step(int node, unsigned char byte) const;
  void RequireBuilt() const;

  std::vector<Node> nodes_{Node{}};
  bool linked_ = true;
  std::vector<std::string> replacements_;
  std::vector<std::size_t> lengths_;
  std::size_t longest_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_LITERAL_REPLACER_H_
