/*
 * Matches a Windows-style wildcard pattern against a name using two rows of a table filled from
 * the ends of both strings. The time taken is proportional to pattern length times name length.
 */
#include "common/wildcard.h"

#include <vector>

namespace quorvane {
namespace {

char32_t FoldAscii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

bool OnlyDotsAndWildcards(std::u32string_view rest) {
  for (char32_t c : rest) {
    if (c != U'.' && c != U'*' && c != U'?') return false;
  }
  return true;
}

}  // namespace

bool MatchesWildcard(std::u32string_view pattern, std::u32string_view name) {
  // matched[i][j]: pattern[i..] matches name[j..]; filled from the ends so
  // that no pattern can drive recursion or backtracking.
  const std::size_t m = pattern.size();
  const std::size_t n = name.size();
  std::vector<char> next(n + 1, 0);
  std::vector<char> current(n + 1, 0);
  next[n] = 1;  // empty pattern matches empty name
  for (std::size_t i = m; i-- > 0;) {
    const char32_t p = pattern[i];
    for (std::size_t j = n + 1; j-- > 0;) {
      const bool at_end = j == n;
      bool ok = false;
      if (p == U'*') {
        // A star matches nothing (next[j]) or one more character while staying on the star
        // (current[j+1], already filled because j runs downward).
        ok = next[j] || (!at_end && current[j + 1]);
      } else if (p == U'?') {
        // Example: for "ab?" against "ab", at j == n the ? matches nothing.
        ok = (!at_end && next[j + 1]) || ((at_end || name[j] == U'.') && next[j]);
      } else if (p == U'.') {
        ok = (!at_end && name[j] == U'.' && next[j + 1]) ||
             (at_end && OnlyDotsAndWildcards(pattern.substr(i + 1)));
      } else {
        // Only ASCII letters fold, so a character such as 日 matches only itself.
        ok = !at_end && FoldAscii(name[j]) == FoldAscii(p) && next[j + 1];
      }
      current[j] = ok;
    }
    next.swap(current);
  }
  return next[0] != 0;
}

}  // namespace quorvane
