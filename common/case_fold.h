// Letter-case folding that ignores the process locale. Only ASCII A-Z (and, in
// UTF-16 text, full-width Ａ-Ｚ) fold; accented and other letters never do, so
// the result is the same whatever locale GTK or the environment chose.
#ifndef VELMORA_COMMON_CASE_FOLD_H_
#define VELMORA_COMMON_CASE_FOLD_H_

#include <string>
#include <string_view>

namespace quorvane {

// A-Z to a-z and Ａ-Ｚ (U+FF21-U+FF3A) to ａ-ｚ; each stays in its own width.
std::u16string ToLowerW(std::u16string_view text);
void ToLowerInPlaceW(std::u16string& text);
bool EqualsIgnoreCaseW(std::u16string_view a, std::u16string_view b);

// A-Z to a-z; every other byte, also of multi-byte characters, unchanged.
std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace quorvane

#endif  // VELMORA_COMMON_CASE_FOLD_H_
