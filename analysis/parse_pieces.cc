/*
 * Cuts UTF-8 text into pieces for parsing, reading it one character at a time. DecodeAt reads a
 * code point and its byte length, and ClassOf puts that code point into one of seven run classes.
 * ParsePieceEnd counts consecutive characters of one class and stops at the first one that would
 * make the run longer than kMaxRunCharacters. Callers loop, passing each returned end back as the
 * next start, until the end equals the text size.
 */
#include "analysis/parse_pieces.h"

#include <cstdint>

namespace quorvane {
namespace {

enum class RunClass { kSpace, kDigit, kLatin, kHiragana, kKatakana, kIdeograph, kOther };

RunClass ClassOf(char32_t c) {
  if (c == U' ' || (c >= U'\t' && c <= U'\r') || c == U'\u3000') return RunClass::kSpace;
  if ((c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19')) return RunClass::kDigit;
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'\uFF21' && c <= U'\uFF3A') ||
      (c >= U'\uFF41' && c <= U'\uFF5A')) {
    return RunClass::kLatin;
  }
  if (c >= U'\u3041' && c <= U'\u309F') return RunClass::kHiragana;
  if ((c >= U'\u30A1' && c <= U'\u30FF') || (c >= U'\u31F0' && c <= U'\u31FF') ||
      (c >= U'\uFF66' && c <= U'\uFF9F')) {
    return RunClass::kKatakana;
  }
  if ((c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\u3400' && c <= U'\u4DBF') ||
      (c >= U'\uF900' && c <= U'\uFAFF') || c == U'\u3005') {
    return RunClass::kIdeograph;
  }
  return RunClass::kOther;
}

// The character at `i` and its length in bytes; a byte that starts no valid
// sequence counts as one character of its own.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t* length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t extra = lead < 0x80         ? 0
                      : (lead >> 5) == 6  ? 1
                      : (lead >> 4) == 14 ? 2
                      : (lead >> 3) == 30 ? 3
                                          : 0;
  // For a multi-byte lead, 0x3F >> extra keeps its payload bits: five for a two-byte lead, four
  // for a three-byte lead, three for a four-byte lead.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  // When the continuation bytes would run past the end of the text, none are read and the byte
  // counts as a one-byte character.
  if (i + extra >= text.size()) extra = 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    // A byte without the 10 prefix ends the sequence early; only the lead is consumed, so that
    // byte is decoded again as the next character.
    if ((byte(i + k) & 0xC0) != 0x80) {
      *length = 1;
      return lead;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  *length = extra + 1;
  return c;
}

}  // namespace

std::size_t ParsePieceEnd(std::string_view text, std::size_t start) {
  RunClass run = RunClass::kOther;
  std::size_t run_characters = 0;
  for (std::size_t i = start; i < text.size();) {
    std::size_t length = 1;
    const RunClass here = ClassOf(DecodeAt(text, i, &length));
    // The first character, or one of another class, starts a new run at count 1; the initial
    // kOther of run is ignored while run_characters is zero.
    if (run_characters > 0 && here == run) {
      // Returning i cuts before the character that would be number kMaxRunCharacters + 1 of the
      // run. E.g. 257 letters a are cut at byte 256, and the next call counts a fresh run from
      // there.
      if (++run_characters > kMaxRunCharacters) return i;
    } else {
      run = here;
      run_characters = 1;
    }
    i += length;
  }
  return text.size();
}

}  // namespace quorvane
