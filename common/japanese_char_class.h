// Character-class tests on UTF-16 units, used by the word filters of the text
// analyses. A surrogate pair counts as two units, neither in any class.
#ifndef VELMORA_COMMON_JAPANESE_CHAR_CLASS_H_
#define VELMORA_COMMON_JAPANESE_CHAR_CLASS_H_

#include <string_view>

namespace quorvane {

// Every unit in U+3040-U+309F; true for an empty text.
bool IsAllHiragana(std::u16string_view text);
// Every unit hiragana, katakana (U+30A0-U+30FF), katakana phonetic extension
// (U+31F0-U+31FF) or half-width katakana (U+FF65-U+FF9F); true when empty.
bool IsAllKana(std::u16string_view text);
// Every unit a-z or A-Z; true for an empty text.
bool IsAsciiLetters(std::u16string_view text);
// Exactly one unit, and it is hiragana, katakana, a common CJK ideograph
// (U+4E00-U+9FFF) or a full-width ASCII form (U+FF01-U+FF5E).
bool IsSingleJapaneseChar(std::u16string_view text);
// Not empty, and every unit 0-9 or ０-９.
bool IsAllDigits(std::u16string_view text);
bool FirstIsAsciiLetter(std::u16string_view text);
bool LastIsAsciiLetter(std::u16string_view text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_JAPANESE_CHAR_CLASS_H_
