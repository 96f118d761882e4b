// The yes-or-no answer of the REGEXP and REGEXPi SQL functions for one
// pattern over many texts: whether the POSIX extended pattern, compiled by
// TRE byte by byte (ASCII letter case ignored with ignore_case), matches
// anywhere in a text. A pattern TRE does not compile matches nothing.
//
// The answer is TRE's, reached faster: a text lacking a literal every match
// needs is answered at once (RegexPrefilter), and a pattern of plain syntax
// is rewritten for PCRE2's JIT matcher (JitRegex), or, where that cannot be
// done or gives up, run by the C library's matcher, which reads such
// patterns as TRE does. These are compiled only once a second text reaches
// an engine: a condition made for one text (a pattern that changes from row
// to row) does not pay for their compilation.
#ifndef VELMORA_COMMON_REGEXP_CONDITION_H_
#define VELMORA_COMMON_REGEXP_CONDITION_H_

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "common/jit_regex.h"
#include "common/posix_regex.h"
#include "common/regex_matcher.h"
#include "common/regex_prefilter.h"

namespace quorvane {

class RegexpCondition {
 public:
  RegexpCondition(const std::string& pattern, bool ignore_case);

  // `text` must be followed by a NUL (as SQLite's texts are); the engines
  // read it up to its first NUL. Safe from several threads at once.
  bool Matches(std::string_view text) const;

 private:
  void GiveUpJit() const;

  std::string pattern_;
  bool ignore_case_;
  RegexMatcher engine_;
  RegexPrefilter prefilter_;
  mutable std::atomic<int> engine_runs_{0};
  mutable std::once_flag jit_compiled_;
  mutable JitRegex jit_;
  // Compiled, and never given up on a text: a pattern that once cost the
  // JIT matcher that much goes to the C library's matcher from then on.
  mutable std::atomic<bool> jit_ready_{false};
  mutable std::once_flag plain_compiled_;
  mutable PosixRegex plain_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEXP_CONDITION_H_
