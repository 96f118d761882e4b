// Rewrites a POSIX extended pattern, read byte by byte under the C locale
// (RegexSyntax), into PCRE2 syntax with the same yes-or-no answer on every
// text as POSIX gives, for PCRE2 compiled without UTF, with DOTALL and
// DOLLAR_ENDONLY (and CASELESS when ignore_case). Every literal byte is
// escaped and every bracket expression written out as an explicit byte set,
// so nothing depends on how PCRE2 would read the POSIX text itself. A group
// of alternatives that differ in length is preceded by an empty lookahead,
// which keeps PCRE2 10.42's JIT compiler from an optimization it gets wrong
// after such a group.
//
// Only plain syntax is taken (RegexSyntax::plain); anything else (back
// references, word boundaries, stacked quantifiers, anchors inside the
// pattern) gives nullopt, and the caller keeps to TRE.
#ifndef VELMORA_COMMON_POSIX_TO_PCRE2_H_
#define VELMORA_COMMON_POSIX_TO_PCRE2_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/regex_syntax.h"

namespace quorvane {

std::optional<std::string> PosixToPcre2(const RegexSyntax& syntax);

// Reads the pattern (as far as its first NUL) first.
std::optional<std::string> PosixToPcre2(std::string_view pattern, bool ignore_case);

}  // namespace quorvane

#endif  // VELMORA_COMMON_POSIX_TO_PCRE2_H_
