/*
 * Classifies UTF-16 text by testing each code unit against fixed ranges. The all-units tests use
 * std::all_of, so they hold for empty text unless emptiness is checked first, as IsAllDigits does.
 */
#include "common/japanese_char_class.h"

#include <algorithm>

namespace quorvane {

namespace {

bool InRange(char16_t unit, char16_t first, char16_t last) {
  return unit >= first && unit <= last;
}

bool IsHiragana(char16_t unit) { return InRange(unit, 0x3040, 0x309F); }
bool IsKatakana(char16_t unit) { return InRange(unit, 0x30A0, 0x30FF); }

// Half-width kana start at U+FF65, so U+FF61-U+FF64 are excluded, while the half-width sound marks
// U+FF9E-U+FF9F count.
bool IsKana(char16_t unit) {
  return IsHiragana(unit) || IsKatakana(unit) || InRange(unit, 0x31F0, 0x31FF) ||
         InRange(unit, 0xFF65, 0xFF9F);
}

bool IsAsciiLetter(char16_t unit) {
  return InRange(unit, u'a', u'z') || InRange(unit, u'A', u'Z');
}

bool IsDigit(char16_t unit) {
  // Full-width digits count as well, so １２3 passes.
  return InRange(unit, u'0', u'9') || InRange(unit, 0xFF10, 0xFF19);
}

}  // namespace

bool IsAllHiragana(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), IsHiragana);
}

bool IsAllKana(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), IsKana);
}

bool IsAsciiLetters(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), IsAsciiLetter);
}

bool IsSingleJapaneseChar(std::u16string_view text) {
  // A character outside the BMP takes two units, so it fails this size check.
  if (text.size() != 1) return false;
  const char16_t unit = text[0];
  return IsHiragana(unit) || IsKatakana(unit) || InRange(unit, 0x4E00, 0x9FFF) ||
         InRange(unit, 0xFF01, 0xFF5E);
}

bool IsAllDigits(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool FirstIsAsciiLetter(std::u16string_view text) {
  return !text.empty() && IsAsciiLetter(text.front());
}

bool LastIsAsciiLetter(std::u16string_view text) {
  return !text.empty() && IsAsciiLetter(text.back());
}

}  // namespace quorvane
