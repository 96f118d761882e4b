// The pieces of POSIX extended syntax that the pattern readers of the
// REGEXP conditions share (the literal prefilter and the PCRE2 translation):
// their limits and the interval "{n}", "{n,}" or "{n,m}".
#ifndef VELMORA_COMMON_POSIX_INTERVAL_H_
#define VELMORA_COMMON_POSIX_INTERVAL_H_

#include <cstddef>
#include <string_view>

namespace quorvane {

// How deep groups may nest before a reader gives up.
inline constexpr int kMaxPatternDepth = 64;
// The largest repeat count TRE reads (its RE_DUP_MAX).
inline constexpr int kMaxRepeatBound = 255;

// Reads the interval whose '{' is at *position: on success moves *position
// past its '}' and gives its bounds (*max -1: none). Fails, leaving
// *position anywhere, on a bound over kMaxRepeatBound, m < n, or anything
// else (TRE's approximate-matching forms among it).
bool ReadInterval(std::string_view pattern, std::size_t* position, int* min, int* max);

}  // namespace quorvane

#endif  // VELMORA_COMMON_POSIX_INTERVAL_H_
