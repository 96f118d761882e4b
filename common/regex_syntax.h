// One reading of a POSIX extended pattern, as RegexMatcher compiles it with
// kRegexExtended (TRE, byte by byte under the C locale), into a syntax tree
// that the REGEXP conditions build everything else from: the literal
// prefilter (RegexPrefilter), the PCRE2 translation (PosixToPcre2) and the
// pattern written back as POSIX text (posix_pattern_text.h).
//
// The reading is depth-limited: groups nest at most kMaxPatternDepth deep,
// and every other repetition in the syntax (sequences, alternatives, stacked
// quantifiers, literal runs) is read in a loop. Whatever the reading is
// unsure of (TRE's (?...) flags and approximate matching, unknown escapes,
// quantifiers with nothing to repeat, a "{" that begins no interval) leaves
// the pattern unread.
#ifndef VELMORA_COMMON_REGEX_SYNTAX_H_
#define VELMORA_COMMON_REGEX_SYNTAX_H_

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// How deep groups may nest, and how many quantifiers may follow one item,
// before the reader gives up.
inline constexpr int kMaxPatternDepth = 64;
inline constexpr int kMaxStackedQuantifiers = 4;
// The largest repeat count TRE reads (its RE_DUP_MAX).
inline constexpr int kMaxRepeatBound = 255;

using ByteSet = std::bitset<256>;

struct RegexNode {
  enum class Kind : std::uint8_t {
    kEmpty,        // matches the empty string
    kLiteral,      // `text`: a run of literal bytes, one after another
    kAny,          // ".": any byte, newline included
    kSet,          // a bracket expression: one byte of `set`
    kAnchor,       // `text` "^" (the text's start) or "$" (its end)
    kOpaque,       // read by TRE alone, or by no engine alike: `text` as written
    kGroup,        // `text` "(" or TRE's "(?:" (no capture), then children[0], then ")"
    kSequence,     // the children one after another
    kAlternation,  // one of the children
    kRepeat,       // children[0], min to max times; `text` the quantifier as written
  };

  Kind kind = Kind::kEmpty;
  std::string text;
  // kSet: the bytes matched (letters of both cases with ignore_case), as
  // POSIX reads the expression: for "[^...]" the complement of the union.
  ByteSet set;
  int min = 1;
  int max = 1;  // -1: no bound
  std::vector<RegexNode> children;
};

struct RegexSyntax {
  // False when the reader gave up: nothing below is known then.
  bool read = false;
  bool ignore_case = false;
  // Every piece known exactly, as POSIX (and TRE, for its class and control
  // escapes) defines it: literals, ".", bracket expressions, groups,
  // alternation, "^" first, "$" last, one quantifier per item. No kOpaque
  // node (back references, word boundaries), no TRE groups without capture,
  // no stacked quantifiers and no anchors elsewhere. Such a pattern can be
  // written for another engine (PosixToPcre2, CaseFreePattern).
  bool plain = false;
  // Plain but for anchors away from the pattern's ends ("(^|,)a", "a$|b").
  // Engines read these differently (the C library lets such an anchor match
  // beside a newline), so only the C library answers them (CaseFreePattern).
  bool anchors_inside = false;
  // Holds a shape that TRE answers wrongly: a negated bracket expression
  // whose ranges overlap ("[^a-bb-c]" matches "c"), or an item repeated at
  // most zero times ("(ab{0}|c){2}" matches "a").
  bool tre_misreads = false;
  // Refers back to a group (\1 to \9): the group numbers of the text
  // written back must stay as they are.
  bool has_back_reference = false;
  RegexNode root;
};

// The runs of bytes in the set, first to last (both included), in order.
template <class Visit>
void ForEachByteRun(const ByteSet& set, Visit visit) {
  for (int c = 0; c < 256;) {
    if (!set[static_cast<std::size_t>(c)]) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < 256 && set[static_cast<std::size_t>(last + 1)]) ++last;
    visit(c, last);
    c = last + 1;
  }
}

// Reads the pattern as far as its first NUL.
RegexSyntax ReadRegexSyntax(std::string_view pattern, bool ignore_case);

// How a tree is written back as the text of a pattern for some engine: the
// shape (groups, sequences, alternatives, repeats) by WriteRegexText, each
// piece by these.
class RegexTextPieces {
 public:
  virtual ~RegexTextPieces() = default;
  // kEmpty, kLiteral, kAny, kSet, kAnchor or kOpaque.
  virtual void Leaf(const RegexNode& node, std::string* out) const = 0;
  // What opens a group ("(" is closed by ")").
  virtual std::string_view GroupOpening(const RegexNode& group) const = 0;
  // The quantifier of a repeat whose item was just written.
  virtual void Quantifier(const RegexNode& repeat, std::string* out) const = 0;
  // In place of an item repeated at most zero times, which matches only the
  // empty string: nothing unless said otherwise.
  virtual void LeftOut(const RegexNode& repeat, std::string* out) const;
};

void WriteRegexText(const RegexNode& node, const RegexTextPieces& pieces, std::string* out);

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEX_SYNTAX_H_
