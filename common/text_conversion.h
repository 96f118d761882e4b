// Conversions between the program's four text forms: UTF-16 (std::u16string,
// everything that meets the page), UTF-8 (std::string: SQL, MeCab, JSON, and
// file paths), CP932 Shift-JIS bytes (older Japanese text files, database key
// bytes) and UTF-32 (std::u32string, the normaliser).
//
// Code page numbers follow the page's Windows heritage. The ANSI (0), OEM (1)
// and Shift-JIS (932) code pages are all glibc iconv's "CP932", whatever the
// process locale is, so a diary behaves the same on every machine. 65001 is
// UTF-8 and 65000 UTF-7; any other number n is iconv's "CP<n>" when iconv knows
// it, and converts to nothing otherwise.
//
// Nothing here reports a conversion error: undecodable input becomes U+FFFD,
// a character the target code page lacks becomes "?", a lone surrogate written
// as UTF-8 becomes U+FFFD. File paths are UTF-8 on this system: code that would
// narrow a path to the ANSI or OEM code page uses WideToUtf8 instead.
//
// All functions are pure and may be called from any thread.
#ifndef VELMORA_COMMON_TEXT_CONVERSION_H_
#define VELMORA_COMMON_TEXT_CONVERSION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr unsigned kCodePageAnsi = 0;
inline constexpr unsigned kCodePageOem = 1;
inline constexpr unsigned kCodePageShiftJis = 932;
inline constexpr unsigned kCodePageUtf7 = 65000;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Explicit-length conversions: NUL units or bytes inside the text are
// converted like any other. Empty input, or a code page nobody knows, gives
// an empty result.
std::string WideToMultiByte(std::u16string_view text, unsigned code_page);
std::u16string CodePageToWide(std::string_view bytes, unsigned code_page);
std::u16string Utf8ToWide(std::string_view bytes);
std::string WideToUtf8(std::u16string_view text);

// These two read only up to the first NUL. OEM and ANSI are CP932 here.
std::string WideToOem(std::u16string_view text);
std::u16string AnsiToWide(std::string_view bytes);

// Byte-to-byte conversions through UTF-16. When code_page is 65001 the input
// is returned unchanged, even if it is not valid UTF-8.
std::string CodePageToUtf8(std::string_view bytes, unsigned code_page);
std::string ShiftJisToUtf8(std::string_view bytes);
std::string Utf8ToCodePage(std::string_view bytes, unsigned code_page);
std::string Utf8ToShiftJis(std::string_view bytes);

// UTF-16 units from bytes taken in pairs, first byte high (big_endian) or
// low; an odd last byte is dropped, nothing else is checked.
std::u16string Utf16FromBytes(std::string_view bytes, bool big_endian);

// Lenient: each malformed lead or continuation byte gives one U+FFFD, a
// sequence cut off by the end of the text gives one U+FFFD and ends the text;
// overlong forms, surrogates and values above U+10FFFF pass unchecked.
std::u32string Utf8ToUtf32(std::string_view bytes);
// The same reading, each value handed to emit(c) instead of stored.
template <typename Emit>
void ForEachUtf32(std::string_view bytes, Emit&& emit) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    std::size_t follow;
    char32_t value;
    if (lead < 0x80) {
      emit(char32_t(lead));
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      follow = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      follow = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      follow = 3;
      value = lead & 0x07;
    } else {
      emit(kReplacement);
      ++i;
      continue;
    }
    if (i + follow >= n) {
      emit(kReplacement);
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k <= follow; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      value = value << 6 | (p[i + k] & 0x3F);
    }
    if (!ok) {
      emit(kReplacement);
      ++i;
      continue;
    }
    emit(value);
    i += follow + 1;
  }
}
// Writes every value as its bit pattern dictates, without checking it.
std::string Utf32ToUtf8(std::u32string_view text);
// Strict, up to the first NUL: throws std::range_error("bad conversion") for
// any malformed sequence, surrogate value or value above U+10FFFF.
std::u32string Utf8ToU32String(std::string_view bytes);

// Byte-pattern tests used to guess a text file's encoding from its first bytes.
using ByteSample = std::vector<std::uint8_t>;
// More zero bytes at odd (Le) or even (Be) offsets than a fifth of the length.
bool LooksLikeUtf16Le(const ByteSample& sample);
bool LooksLikeUtf16Be(const ByteSample& sample);
// True when the sample is strict UTF-8 as a whole or after dropping its last
// 1, 2 or 3 bytes (a sample may cut a character in two); the sample is
// shortened by the dropped bytes. False leaves the sample as it was.
bool IsValidUtf8Sample(ByteSample& sample);
// Counts UTF-8 lead and continuation patterns in the low byte of each unit of
// text that was already widened byte by byte.
bool LooksLikeUtf8(std::u16string_view text);

// "%f" of the value (six decimals), with "." whatever the locale says.
std::u16string FormatDoubleW(double value);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TEXT_CONVERSION_H_
