// Rewrites a POSIX extended pattern, read as TRE reads it byte by byte under
// the C locale, into PCRE2 syntax with the same yes-or-no answer on every
// text, for PCRE2 compiled without UTF, with DOTALL and DOLLAR_ENDONLY (and
// CASELESS when ignore_case). Every literal byte is escaped and every bracket
// expression written out as an explicit byte set, so nothing depends on how
// PCRE2 would read the POSIX text itself.
//
// Only plain syntax is taken: literals, escaped special characters, ".",
// bracket expressions with ranges and character classes, groups,
// alternation, "^" as the pattern's first byte, "$" as its last and one
// quantifier per item. Anything else (back references, TRE's escapes,
// collating elements, backslashes in brackets, unusual ranges) gives
// nullopt, and the caller keeps to the POSIX engines.
#ifndef VELMORA_COMMON_POSIX_TO_PCRE2_H_
#define VELMORA_COMMON_POSIX_TO_PCRE2_H_

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The pattern is read as far as its first NUL.
std::optional<std::string> PosixToPcre2(std::string_view pattern, bool ignore_case);

}  // namespace quorvane

#endif  // VELMORA_COMMON_POSIX_TO_PCRE2_H_
