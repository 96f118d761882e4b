// A POSIX extended pattern of plain syntax run by PCRE2's JIT compiler, for
// yes-or-no tests only, with POSIX's answer (byte by byte, ASCII letter case
// ignored with ignore_case, texts read up to their first NUL): TRE's, or the
// C library's where TRE slips. The pattern is rewritten by PosixToPcre2,
// never handed over as POSIX text.
//
// A backtracking matcher can run out of steps or stack where TRE would not:
// such a search answers kUnknown, never "no match", and the caller asks a
// POSIX engine instead.
#ifndef VELMORA_COMMON_JIT_REGEX_H_
#define VELMORA_COMMON_JIT_REGEX_H_

#include <memory>
#include <string_view>

#include "common/regex_syntax.h"

namespace quorvane {

class JitRegex {
 public:
  enum class Answer { kNo, kYes, kUnknown };

  JitRegex();
  ~JitRegex();
  JitRegex(const JitRegex&) = delete;
  JitRegex& operator=(const JitRegex&) = delete;

  // False, leaving it uncompiled, when the syntax is not plain or
  // PCRE2 does not compile it or its JIT code.
  bool Compile(const RegexSyntax& syntax);
  // Reads the pattern first.
  bool Compile(std::string_view pattern, bool ignore_case);
  bool compiled() const { return compiled_ != nullptr; }

  // Whether the pattern matches in text (as far as its first NUL); kUnknown
  // when not compiled or when the matcher gave up. Safe from several threads
  // at once.
  Answer Matches(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_JIT_REGEX_H_
