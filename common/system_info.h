// Small facts about the process and the user's settings that the page asks
// for: the language as a Windows language number, resident memory, error
// texts, installed font families.
#ifndef VELMORA_COMMON_SYSTEM_INFO_H_
#define VELMORA_COMMON_SYSTEM_INFO_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The Windows language id of a POSIX locale name ("ja_JP.UTF-8" 0x0411,
// "de" 0x0407); 0x0409 (English, United States) for "C", "POSIX", an empty
// or an unknown name.
std::uint16_t LanguageIdFromLocale(std::string_view locale);

// The first set of LC_ALL, LC_MESSAGES and LANG, as a language id.
std::uint16_t UserLanguageId();

// Bytes of the process's resident memory, from /proc/self/statm.
std::optional<std::uint64_t> ResidentMemoryBytes();

// Our own text for an error code this program gives the page, ending in
// CR LF, in Japanese when `japanese`, else in English; "" for other codes.
std::u16string ErrorText(std::uint32_t code, bool japanese);

// Installed font family names (fontconfig), each family under its Japanese
// name where it has one, else its English name, else its first; sorted by
// UTF-16 units, without duplicates. Empty when fontconfig cannot be had.
std::vector<std::u16string> GetFontFamilies();

}  // namespace quorvane

#endif  // VELMORA_COMMON_SYSTEM_INFO_H_
