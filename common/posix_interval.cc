/*
 * Parses a POSIX interval such as {3}, {3,} or {3,5}, reading each bound with a digit loop capped
 * at kMaxRepeatBound.
 */
#include "common/posix_interval.h"

namespace quorvane {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool ReadNumber(std::string_view pattern, std::size_t* position, int* value) {
  if (*position >= pattern.size() || !IsAsciiDigit(pattern[*position])) return false;
  *value = 0;
  while (*position < pattern.size() && IsAsciiDigit(pattern[*position])) {
    *value = *value * 10 + (pattern[*position] - '0');
    // The cap is checked on every digit, so a long run of digits stops before it can overflow int.
    if (*value > kMaxRepeatBound) return false;
    ++*position;
  }
  return true;
}

}  // namespace

bool ReadInterval(std::string_view pattern, std::size_t* position, int* min, int* max) {
  ++*position;  // '{'
  if (!ReadNumber(pattern, position, min)) return false;
  *max = *min;
  if (*position < pattern.size() && pattern[*position] == ',') {
    ++*position;
    *max = -1;
    // A comma followed by a non-digit keeps max at -1, which is the open form {n,}.
    if (*position < pattern.size() && IsAsciiDigit(pattern[*position]) &&
        !ReadNumber(pattern, position, max)) {
      return false;
    }
  }
  if (*position >= pattern.size() || pattern[*position] != '}') return false;
  ++*position;
  return *max < 0 || *min <= *max;
}

}  // namespace quorvane
