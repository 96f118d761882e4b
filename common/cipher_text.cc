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
    if (unit == 0) break;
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

}  // namespace quorvane
