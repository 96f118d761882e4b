// The C library's POSIX extended regular expressions, for yes-or-no tests
// only, byte by byte under the C locale. Its matcher caches automaton states
// and runs several times faster than TRE on the same text, but it lacks
// TRE's extensions and folds the ends of a range rather than its members
// when ignoring case: callers hand it patterns they wrote themselves
// (CaseFreePattern).
#ifndef VELMORA_COMMON_POSIX_REGEX_H_
#define VELMORA_COMMON_POSIX_REGEX_H_

#include <memory>
#include <string>

namespace quorvane {

class PosixRegex {
 public:
  PosixRegex();
  ~PosixRegex();
  PosixRegex(const PosixRegex&) = delete;
  PosixRegex& operator=(const PosixRegex&) = delete;

  // False, leaving it uncompiled, when the library refuses the pattern.
  bool Compile(const std::string& pattern, bool ignore_case);
  bool compiled() const { return compiled_ != nullptr; }

  // Whether the pattern matches anywhere in the NUL-terminated text; false
  // when not compiled. Safe from several threads at once.
  bool Matches(const char* text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_POSIX_REGEX_H_
