#include "content/keyword_match.h"

#include <array>
#include <bitset>
#include <cstdint>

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

// The next character to compare from position i on, normalised (a
// half-width kana with its sound mark), inline tags and, with skip_spaces,
// " " elements passed over; false at the end of the text.
bool NextCharacter(const HtmlText& list, std::int64_t i, bool skip_spaces,
                   std::u16string* normalized, std::int64_t* last) {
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
    *last = i;
    if (IsInside(list, i + 1) && IsHalfWidthSoundMark(list[i + 1])) {
      taken += list[i + 1];
      *last = i + 1;
    }
    *normalized = NormalizeForMatch(taken);
    return true;
  }
  return false;
}

// The last position used when the rest of keyword (from its second
// character) matches after first_last, or -1.
std::int64_t MatchRest(const HtmlText& list, std::int64_t first_last, const CharList& keyword,
                       bool skip_spaces) {
  std::int64_t last = first_last;
  std::u16string normalized;
  for (std::size_t next_char = 1; next_char < keyword.size(); ++next_char) {
    if (!NextCharacter(list, last + 1, skip_spaces, &normalized, &last)) return -1;
    if (normalized != keyword[next_char]) return -1;
  }
  return last;
}

std::u16string NormalizeText(std::u16string_view text) {
  std::u16string ascii(text);
  FullToHalfAscii(ascii);
  std::u16string result = HalfToFullKatakana(ascii);
  HiraganaToKatakana(result);
  ToLowerInPlaceW(result);
  return result;
}

// The normal form of every single UTF-16 unit, made once by NormalizeText
// itself; a unit whose form is not one unit is marked irregular.
struct SingleUnitForms {
  std::array<char16_t, 0x10000> form{};
  std::bitset<0x10000> irregular;
};

const SingleUnitForms& GetSingleUnitForms() {
  static const SingleUnitForms forms = [] {
    SingleUnitForms table;
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
      const std::u16string form = NormalizeText(std::u16string(1, static_cast<char16_t>(unit)));
      if (form.size() == 1) {
        table.form[unit] = form[0];
      } else {
        table.irregular[unit] = true;
      }
    }
    return table;
  }();
  return forms;
}

}  // namespace

std::u16string NormalizeForMatch(std::u16string_view text) {
  // Nearly every call is one unit: the walkers normalise each position for
  // every reader that tries it, so one-unit answers come from a table.
  if (text.size() == 1) {
    const SingleUnitForms& forms = GetSingleUnitForms();
    const char16_t unit = text[0];
    if (!forms.irregular[unit]) return std::u16string(1, forms.form[unit]);
  }
  return NormalizeText(text);
}

CharList MakeNormalizedKeyword(std::u16string_view text) {
  CharList keyword = SplitUtf8Chars(WideToUtf8(text));
  for (std::u16string& element : keyword) element = NormalizeForMatch(element);
  return keyword;
}

std::int64_t MatchKeywordAt(const HtmlText& list, std::int64_t position,
                            const KeywordList& keywords, bool skip_spaces,
                            std::int64_t* matched_index) {
  // The first character is the same for every keyword: read it once.
  std::u16string first;
  std::int64_t first_last = -1;
  if (!NextCharacter(list, position, skip_spaces, &first, &first_last)) return -1;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const CharList& keyword = keywords[k];
    if (keyword.empty() || keyword.front() != first) continue;
    const std::int64_t end = MatchRest(list, first_last, keyword, skip_spaces);
    if (end >= 0) {
      if (matched_index != nullptr) *matched_index = static_cast<std::int64_t>(k);
      return end;
    }
  }
  return -1;
}

}  // namespace quorvane
