/*
 * Encodes and decodes cipher text with the base64 and code-page helpers. Every buffer of password
 * bytes is wiped before it goes out of scope. Encoding keeps only each unit's low byte, so a
 * decoded text can hold different units than went in. EqualAfterBase64Decode builds on
 * DecodeStoredLiteral.
 */
#include "common/cipher_text.h"

#include <cstdint>
#include <vector>

#include "common/base64.h"
#include "common/secure_wipe.h"
#include "common/text_conversion.h"

namespace quorvane {

std::u16string WideBytesToBase64(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) {
    // A NUL unit ends the password, and the units after it are dropped.
    if (unit == 0) break;
    // Only the low byte survives: U+0161 travels as 0x61.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  }
  std::string encoded;
  Base64Encode(bytes, encoded);
  std::u16string cipher_text = AnsiToWide(encoded);
  SecureWipe(bytes);
  SecureWipe(encoded);
  return cipher_text;
}

std::u16string EncodeBase64W(std::u16string_view text) { return WideBytesToBase64(text); }

std::u16string DecodeStoredLiteral(std::u16string_view text) {
  std::string narrow = WideToOem(text);
  std::vector<std::uint8_t> bytes;
  std::u16string decoded;
  if (Base64Decode(narrow, bytes)) {
    std::string_view as_text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    decoded = AnsiToWide(as_text);
  }
  SecureWipe(narrow);
  SecureWipe(bytes);
  return decoded;
}

std::u16string DecodeBase64W(std::u16string_view cipher_text) {
  return DecodeStoredLiteral(cipher_text);
}

void ClearAndShrinkW(std::u16string& text) {
  SecureWipe(text);
  text.shrink_to_fit();
}

bool EqualAfterBase64Decode(const std::u16string& a, const std::u16string& b) {
  // Two texts that do not decode both come back empty, so they compare equal to each other and to
  // the cipher text of an empty password.
  std::u16string first = DecodeStoredLiteral(a);
  std::u16string second = DecodeStoredLiteral(b);
  // Different lengths return false at once; only texts of equal length go through the loop.
  bool equal = first.size() == second.size();
  if (equal) {
    unsigned difference = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
      // ORs together the XOR of every pair of units, so the loop never ends early on a mismatch.
      difference |= static_cast<unsigned>(first[i] ^ second[i]);
    }
    equal = difference == 0;
  }
  SecureWipe(first);
  SecureWipe(second);
  return equal;
}

}  // namespace quorvane
