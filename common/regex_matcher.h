// POSIX extended regular expressions over UTF-8 bytes, through TRE. Patterns
// and texts match byte by byte ("." is one byte, a bracket expression a set of
// bytes) whatever the process locale is; TRE's extensions such as \b, \s and
// (?:...) are available. Positions are byte offsets into the whole text.
// An extended pattern first checks a text for the literals every match needs
// (RegexPrefilter), which spares TRE's scan of texts that lack them.
#ifndef VELMORA_COMMON_REGEX_MATCHER_H_
#define VELMORA_COMMON_REGEX_MATCHER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/regex_prefilter.h"

namespace quorvane {

// Compile flags, with TRE's values.
inline constexpr int kRegexExtended = 1;  // REG_EXTENDED
inline constexpr int kRegexIgnoreCase = 2;  // REG_ICASE: ASCII letters only

// Match flags, with TRE's values: "^" does not match at the text's start,
// "$" not at its end.
inline constexpr int kRegexNotBeginningOfLine = 1;  // REG_NOTBOL
inline constexpr int kRegexNotEndOfLine = 2;        // REG_NOTEOL

struct RegexMatch {
  std::uint64_t start = 0;  // byte offset of the match
  std::uint64_t end = 0;    // byte offset just after it
  std::string text;
  // One entry per capture group, in group order; empty for a group that took
  // no part in the match.
  std::vector<std::string> groups;
};

// One compiled pattern, used by one thread at a time.
class RegexMatcher {
 public:
  RegexMatcher();
  ~RegexMatcher();

  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  // Replaces any pattern held before. A pattern that does not compile leaves
  // the matcher uncompiled, so that every Search answers false.
  bool Compile(const std::string& pattern, int flags);
  // The same with the literal check given (an empty one checks nothing), for
  // a caller that has read the pattern itself or checks texts before.
  bool Compile(const std::string& pattern, int flags, RegexPrefilter prefilter);
  bool compiled() const { return compiled_ != nullptr; }

  // Searches text from byte offset on; ^ matches at the offset itself. False,
  // leaving match untouched, when not compiled, when offset is negative or
  // past the end, or when nothing matches. A NUL byte ends the searched text.
  bool Search(const std::string& text, std::int32_t offset, RegexMatch* match) const;

  // Whether the pattern matches anywhere in the NUL-terminated text, with the
  // match flags above and no match positions asked (TRE's faster road).
  // False when not compiled.
  bool Matches(const char* text, int match_flags = 0) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

// The pattern compiled once per thread: the most recent few dozen patterns a
// thread compiled are kept, for callers that compile the same ones again and
// again (TRE's compilation of a long pattern costs far more than most of
// its searches). Null when it does not compile.
std::shared_ptr<const RegexMatcher> CompileOncePerThread(const std::string& pattern, int flags);

// Every match of pattern in text, in order. After a match the next search
// starts at its end (at its start + 1 with advance_by_one), one byte further
// after an empty match; ^ matches only at the start of the text. cancel is
// asked before each search and true ends the scan with what was found.
// Throws std::runtime_error("regcomp failed: " + TRE's message) when the
// pattern does not compile.
std::vector<RegexMatch> RegexFindAll(const std::string& pattern, const std::string& text,
                                     std::function<bool()> cancel, int flags,
                                     bool advance_by_one);

}  // namespace quorvane

#endif  // VELMORA_COMMON_REGEX_MATCHER_H_
