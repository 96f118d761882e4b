#include "content/keyword_match.h"

#include "common/case_fold.h"
#include "common/japanese_normalize.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "content/html_tag.h"

namespace quorvane {
namespace {

bool IsHalfWidthSoundMark(const std::u16string& element) {
  return ElementIs(element, 0xFF9E) || ElementIs(element, 0xFF9F);
}

// The last position used when keyword matches at position, or -1.
std::int64_t MatchOneKeyword(const CharList& list, std::int64_t position, const CharList& keyword,
                             bool skip_spaces) {
  if (keyword.empty()) return -1;
  std::size_t next_char = 0;
  std::int64_t i = position;
  while (IsInside(list, i)) {
    std::int64_t tag_end = -1;
    if (InlineTagAt(list, i, &tag_end)) {
      i = tag_end + 1;
      continue;
    }
    if (skip_spaces && ElementIs(list[i], u' ')) {
      ++i;
      continue;
    }
    std::u16string taken = list[i];
    std::int64_t last = i;
    if (IsInside(list, i + 1) && IsHalfWidthSoundMark(list[i + 1])) {
      taken += list[i + 1];
      last = i + 1;
    }
    if (NormalizeForMatch(taken) != keyword[next_char]) return -1;
    if (++next_char == keyword.size()) return last;
    i = last + 1;
  }
  return -1;
}

}  // namespace

std::u16string NormalizeForMatch(std::u16string_view text) {
  std::u16string ascii(text);
  FullToHalfAscii(ascii);
  std::u16string result = HalfToFullKatakana(ascii);
  HiraganaToKatakana(result);
  ToLowerInPlaceW(result);
  return result;
}

CharList MakeNormalizedKeyword(std::u16string_view text) {
  CharList keyword = SplitUtf8Chars(WideToUtf8(text));
  for (std::u16string& element : keyword) element = NormalizeForMatch(element);
  return keyword;
}

std::int64_t MatchKeywordAt(const CharList& list, std::int64_t position,
                            const KeywordList& keywords, bool skip_spaces,
                            std::int64_t* matched_index) {
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const std::int64_t end = MatchOneKeyword(list, position, keywords[k], skip_spaces);
    if (end >= 0) {
      if (matched_index != nullptr) *matched_index = static_cast<std::int64_t>(k);
      return end;
    }
  }
  return -1;
}

}  // namespace quorvane
