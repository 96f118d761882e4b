// Normal forms that make Japanese spelling variants compare equal: hiragana
// and katakana, full- and half-width forms, small kana and the ヴ spellings.
//
// The text analyses compare readings through the chain ToLowerW (case_fold.h),
// HalfToFullKatakana, HiraganaToKatakana, KatakanaReadingNormalize; the SQL
// function FUZZY searches in FuzzyNormalize's form. All functions are pure.
#ifndef VELMORA_COMMON_JAPANESE_NORMALIZE_H_
#define VELMORA_COMMON_JAPANESE_NORMALIZE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The full-width form of a code point in U+FF61-U+FF9D (half-width
// punctuation and katakana); any other code point, including the half-width
// sound marks U+FF9E and U+FF9F, comes back unchanged.
char32_t HalfWidthKanaToFull(char32_t code_point);

// Half-width katakana ｦ-ﾝ become full width; ﾞ and ﾟ merge into the letter
// before them where a voiced form exists (ｶﾞ -> ガ, ﾊﾟ -> パ, but ｳﾞ -> ウ゛)
// and otherwise become ゛ and ゜. Half-width punctuation ｡-･ stays.
std::u16string HalfToFullKatakana(std::u16string_view text);

// ぁ-ん to ァ-ン and ゔ to ヴ; ゕ, ゖ, the iteration and sound marks stay.
void HiraganaToKatakana(std::u16string& text);

// Small katakana to large ones, ヰ ヱ ヂ ヅ to イ エ ジ ズ, and the ヴ
// spellings to the バ row (ヴァ -> バ, any other ヴ -> ブ). ヵ and ヶ stay.
std::u16string KatakanaReadingNormalize(std::u16string_view text);

// Full-width digits and letters, and 32 symbols (among them ” ’ 、 。 and ￥),
// to their ASCII forms. ＂ ＇ ， ． ＼ and the ideographic space stay.
void FullToHalfAscii(std::u16string& text);

// The FUZZY form of UTF-8 text: ASCII to full width with a-z raised to Ａ-Ｚ,
// ａ-ｚ to Ａ-Ｚ, hiragana to katakana, half-width katakana to full width with
// the sound marks merged (also after hiragana and full-width letters). Small
// kana stay. Invalid bytes become U+FFFD.
std::string FuzzyNormalize(const char* utf8, std::size_t length);

// HalfToFullKatakana for Shift-JIS (CP932) bytes. Two-byte characters are
// copied whole, so a trail byte in the half-width range is never mistaken
// for a kana, and the half-width sound marks merge exactly as in the UTF-16
// form, so keywords and text converted here stay comparable.
std::string HalfKatakanaBytesToFull(std::string_view shift_jis);

}  // namespace quorvane

#endif  // VELMORA_COMMON_JAPANESE_NORMALIZE_H_
