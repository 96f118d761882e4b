// Windows wildcard matching of file names, as the find functions use it.
#ifndef VELMORA_COMMON_WILDCARD_H_
#define VELMORA_COMMON_WILDCARD_H_

#include <string_view>

namespace quorvane {

// True when `name` matches `pattern`: "*" matches any run of characters,
// "?" one character (or none at the end of the name or before a "."), a "."
// at the end of the name may be matched by a pattern tail of ".", "*" and
// "?" alone (so "*.*" and "a.*" match "a"), and ASCII letters match without
// regard to case.
bool MatchesWildcard(std::u32string_view pattern, std::u32string_view name);

}  // namespace quorvane

#endif  // VELMORA_COMMON_WILDCARD_H_
