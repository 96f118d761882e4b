// The yes-or-no answer of the REGEXP and REGEXPi SQL functions for one
// pattern over many texts: whether the POSIX extended pattern matches
// anywhere in a text, byte by byte (ASCII letter case ignored with
// ignore_case). The patterns taken are those TRE compiles, its own syntax
// included; a pattern TRE does not compile matches nothing.
//
// The pattern is read once (RegexSyntax) and everything is built from that
// reading. A text lacking a literal every match needs is answered at once
// (RegexPrefilter). A plain pattern is answered as POSIX defines it: by
// PCRE2's JIT matcher on its translation (JitRegex), or, where the matcher
// gives up, by the C library's matcher on the pattern written with explicit
// sets (CaseFreePattern). A pattern that is plain but for anchors inside
// it goes to the C library alone, whose reading of them is the reference.
// TRE, which misreads some plain patterns, answers only patterns of its own
// syntax, written without the shapes it is known to misread
// (TreSafePattern). The engines are compiled once a text gets
// past the prefilter.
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
#include "common/regex_syntax.h"

namespace quorvane {

class RegexpCondition {
 public:
  RegexpCondition(const std::string& pattern, bool ignore_case);

  // `text` must be followed by a NUL (as SQLite's texts are); the engines
  // read it up to its first NUL. Safe from several threads at once.
  bool Matches(std::string_view text) const;

 private:
  void GiveUpJit() const;

  bool ignore_case_;
  RegexSyntax syntax_;
  RegexMatcher engine_;
  RegexPrefilter prefilter_;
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
