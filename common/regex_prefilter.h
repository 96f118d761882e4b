// A quick test that rejects texts a regular expression cannot match, before
// the engine runs: literals taken from the parsed pattern that every match
// must contain, looked for with a plain substring search.
//
// The pattern is read as RegexMatcher compiles it with kRegexExtended (byte by
// byte; with ignore_case, ASCII letters fold and other bytes are taken as
// unknown, since the engine's folding of them is not ours to guess). Whatever
// the reading is unsure of (TRE's (?...) groups, unknown escapes, backslashes
// in bracket expressions, stray braces) yields no literal, so the prefilter
// then passes every text. MayMatch answers false only when no match can
// exist; the engine decides the rest.
#ifndef VELMORA_COMMON_REGEX_PREFILTER_H_
#define VELMORA_COMMON_REGEX_PREFILTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class RegexPrefilter {
 public:
  // Passes every text.
  RegexPrefilter() = default;
  // For the NUL-terminated pattern (as far as its first NUL).
  RegexPrefilter(std::string_view pattern, bool ignore_case);

  // False only when the text (all of its bytes) lacks a literal every match
  // needs.
  bool MayMatch(std::string_view text) const;

  // Each inner list: one of its strings occurs in every match (lower-case
  // ASCII with ignore_case). Empty when nothing is known.
  const std::vector<std::vector<std::string>>& clauses() const { return clauses_; }

  // Whether the pattern uses only syntax that every POSIX extended engine
  // reads alike: literals, escaped special characters, ".", bracket
  // expressions with character classes, groups, alternation, anchors and
  // one quantifier per item (no TRE escapes, back references, collating
  // elements or stacked quantifiers).
  bool plain_syntax() const { return plain_syntax_; }

 private:
  bool MayMatchFolded(std::string_view text) const;

  std::vector<std::vector<std::string>> clauses_;
  bool ignore_case_ = false;
  bool plain_syntax_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEX_PREFILTER_H_
