/*
 * Classifies UTF-16 units as script white space and splits text into per-character elements,
 * keeping each high surrogate together with the low surrogate that follows it.
 */
#include "content/char_list.h"

namespace quorvane {

bool IsScriptSpace(char16_t unit) {
  switch (unit) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      // U+2000 to U+200A are the remaining space separators.
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

CharList SplitIntoChars(std::u16string_view text) {
  CharList chars;
  chars.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A lone surrogate, or a high surrogate at the very end, becomes its own one-unit element.
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    chars.emplace_back(text.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return chars;
}

}  // namespace quorvane
