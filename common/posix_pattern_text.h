// A syntax tree (RegexSyntax) written back as POSIX extended text, for the
// POSIX engines to compile instead of the pattern as the user wrote it.
// Bracket expressions become the explicit sets of bytes they match (never a
// negated list of overlapping ranges), and an item repeated at most zero
// times is left out: the two shapes TRE is known to misread.
#ifndef VELMORA_COMMON_POSIX_PATTERN_TEXT_H_
#define VELMORA_COMMON_POSIX_PATTERN_TEXT_H_

#include <string>

#include "common/regex_syntax.h"

namespace quorvane {

// For TRE, compiled with the syntax's own case flag: TRE's own syntax (back
// references, word boundaries, stacked quantifiers) is written as it was,
// and a left-out item's capture groups stay as empty ones where back
// references count them (TRE takes a reference to a group that took no
// part as empty). The syntax must have been read.
std::string TreSafePattern(const RegexSyntax& syntax);

// For an engine compiled without ignoring case (the C library, which folds
// the ends of a range rather than its members): with ignore_case each ASCII
// letter is written as the set of its two cases. The syntax must be plain,
// or plain but for anchors inside it.
std::string CaseFreePattern(const RegexSyntax& syntax);

}  // namespace quorvane

#endif  // VELMORA_COMMON_POSIX_PATTERN_TEXT_H_
