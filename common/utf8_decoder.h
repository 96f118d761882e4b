// Strict UTF-8 and UTF-16 building blocks shared by the text converters.
//
// "Strict" is the Unicode definition: no overlong forms, no surrogate values,
// nothing above U+10FFFF. A malformed sequence is reported with the length of
// its maximal valid prefix (at least one byte), so that a decoder that puts
// U+FFFD in its place and goes on resynchronises the way the Unicode standard
// recommends.
#ifndef VELMORA_COMMON_UTF8_DECODER_H_
#define VELMORA_COMMON_UTF8_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct Utf8Sequence {
  char32_t code_point;  // meaningful only when valid
  std::size_t length;   // bytes consumed, at least 1
  bool valid;
};

// Decodes the sequence that starts at bytes[0]; size must be at least 1.
constexpr Utf8Sequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  std::size_t follow;
  char32_t value;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k <= follow; ++k) {
    if (k >= size || bytes[k] < low || bytes[k] > high) return {0, k, false};
    value = value << 6 | (bytes[k] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {value, follow + 1, true};
}

inline bool IsStrictUtf8(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence seq = DecodeUtf8Sequence(bytes + i, size - i);
    if (!seq.valid) return false;
    i += seq.length;
  }
  return true;
}

// Appends a scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quorvane

#endif  // VELMORA_COMMON_UTF8_DECODER_H_
