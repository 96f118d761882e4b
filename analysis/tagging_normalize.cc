#include "analysis/tagging_normalize.h"

#include <cstddef>

#include "common/case_fold.h"
#include "common/japanese_normalize.h"
#include "content/char_list.h"

namespace quorvane {
namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';

bool IsAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsLineBreak(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// Matches "\s+([^a-zA-Z])" at `from` as a backtracking engine would: the
// greedy run of white space, then one non-letter after it; when the run is
// followed by a letter or the end, the run gives back its last unit as that
// non-letter. On success sets the position of the kept unit.
bool MatchSpacesThenNonLetter(std::u16string_view text, std::size_t from, std::size_t* kept) {
  std::size_t end = from;
  while (end < text.size() && IsScriptSpace(text[end])) ++end;
  const std::size_t run = end - from;
  if (run == 0) return false;
  if (end < text.size() && !IsAsciiLetter(text[end])) {
    *kept = end;
    return true;
  }
  if (run < 2) return false;
  *kept = end - 1;
  return true;
}

}  // namespace

std::u16string CollapseSpacesBetweenNonLetters(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this position is in `out`
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t kept = 0;
    // "^" first (only at the very start, nothing captured), then one
    // non-letter captured before the run.
    std::size_t run_start = 0;
    bool matched = false;
    if (position == 0 && MatchSpacesThenNonLetter(text, 0, &kept)) {
      run_start = 0;
      matched = true;
    } else if (!IsAsciiLetter(text[position]) &&
               MatchSpacesThenNonLetter(text, position + 1, &kept)) {
      run_start = position + 1;
      matched = true;
    }
    if (!matched) {
      ++position;
      continue;
    }
    out.append(text.substr(copied, run_start - copied));
    out += kIdeographicSpace;
    out += text[kept];
    // The next search resumes after the match: a unit kept after one run
    // cannot open the next.
    position = copied = kept + 1;
  }
  out.append(text.substr(copied));
  return out;
}

std::u16string CollapseLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!IsLineBreak(text[i])) {
      out += text[i++];
      continue;
    }
    while (i < text.size() && IsLineBreak(text[i])) ++i;
    out += kIdeographicSpace;
  }
  return out;
}

std::u16string NormalizeForTagging(std::u16string_view text) {
  std::u16string folded = HalfToFullKatakana(ToLowerW(text));
  return CollapseLineBreaks(CollapseSpacesBetweenNonLetters(folded));
}

}  // namespace quorvane
