// The yes-or-no answer of the REGEXP and REGEXPi SQL functions for one
// pattern over many texts: whether the POSIX extended pattern, compiled by
// TRE byte by byte (ASCII letter case ignored with ignore_case), matches
// anywhere in a text. A pattern TRE does not compile matches nothing.
//
// The answer is TRE's, reached faster: a text lacking a literal every match
// needs is answered at once (RegexPrefilter), and a pattern of plain syntax
// is run by the C library's faster matcher, which reads such patterns as TRE
// does.
#ifndef VELMORA_COMMON_REGEXP_CONDITION_H_
#define VELMORA_COMMON_REGEXP_CONDITION_H_

#include <string>
#include <string_view>

#include "common/posix_regex.h"
#include "common/regex_matcher.h"
#include "common/regex_prefilter.h"

namespace quorvane {

class RegexpCondition {
 public:
  RegexpCondition(const std::string& pattern, bool ignore_case);

  // `text` must be followed by a NUL (as SQLite's texts are); the engines
  // read it up to its first NUL.
  bool Matches(std::string_view text) const;

 private:
  RegexMatcher engine_;
  RegexPrefilter prefilter_;
  PosixRegex plain_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEXP_CONDITION_H_
