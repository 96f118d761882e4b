/*
 * Folds letter case by fixed ranges of code units, not through the C library, so no locale setting
 * can change a result. FoldUnit and FoldByte hold the only rules. The lowering and comparison
 * functions apply them unit by unit with std::transform and std::equal.
 */
#include "common/case_fold.h"

#include <algorithm>

namespace quorvane {

namespace {

char16_t FoldUnit(char16_t unit) {
  // Both ranges are 26 long and each sits 32 below its lower-case range: 'A' (0x41) becomes 0x61,
  // and U+FF21 becomes U+FF41.
  if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xFF21 && unit <= 0xFF3A)) {
    return static_cast<char16_t>(unit + 32);
  }
  return unit;
}

char FoldByte(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : byte;
}

}  // namespace

std::u16string ToLowerW(std::u16string_view text) {
  std::u16string result(text);
  ToLowerInPlaceW(result);
  return result;
}

void ToLowerInPlaceW(std::u16string& text) {
  std::transform(text.begin(), text.end(), text.begin(), FoldUnit);
}

bool EqualsIgnoreCaseW(std::u16string_view a, std::u16string_view b) {
  // The four-iterator std::equal returns false for different lengths without comparing any units.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return FoldUnit(x) == FoldUnit(y); });
}

std::string ToLower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), FoldByte);
  return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldByte(x) == FoldByte(y); });
}

}  // namespace quorvane
