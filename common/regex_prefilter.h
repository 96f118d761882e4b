// A quick test that rejects texts a regular expression cannot match, before
// the engine runs: literals that every match must contain, taken from the
// pattern's syntax tree (RegexSyntax) and looked for with a plain substring
// search.
//
// With ignore_case, ASCII letters fold and every other byte is itself, as
// the engines fold under the C locale they run in (jit_regex_test checks TRE
// against that for every pair of bytes). A pattern left
// unread yields no literal, so the prefilter then passes every text.
// MayMatch answers false only when no match can exist; the engine decides
// the rest.
#ifndef VELMORA_COMMON_REGEX_PREFILTER_H_
#define VELMORA_COMMON_REGEX_PREFILTER_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/regex_syntax.h"

namespace quorvane {

class RegexPrefilter {
 public:
  // Passes every text.
  RegexPrefilter() = default;
  explicit RegexPrefilter(const RegexSyntax& syntax);
  // Reads the pattern (as far as its first NUL) first.
  RegexPrefilter(std::string_view pattern, bool ignore_case);

  // False only when the text (all of its bytes) lacks a literal every match
  // needs.
  bool MayMatch(std::string_view text) const;
  // The same for a text whose ASCII letters are already lower-case, for a
  // caller that tries many prefilters ignoring case on one text.
  bool MayMatchLowerCase(std::string_view lower_case_text) const;

  // Each inner list: one of its strings occurs in every match (lower-case
  // ASCII with ignore_case). Empty when nothing is known.
  const std::vector<std::vector<std::string>>& clauses() const { return clauses_; }

 private:
  std::vector<std::vector<std::string>> clauses_;
  bool ignore_case_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEX_PREFILTER_H_
