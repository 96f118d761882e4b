/*
 * Turns a password, given as plain text or as its base64 cipher text, into page-cipher key bytes
 * in a SecretBytes. The plain form is encoded first and goes through the same decoding path, and
 * each temporary copy of the text is wiped once the key holds the bytes.
 */
#include "core/database_key.h"

#include "common/cipher_text.h"
#include "common/secure_wipe.h"
#include "common/text_conversion.h"

namespace quorvane {

void SecretBytes::Wipe() { SecureWipe(bytes_); }

void KeyBytesFromCipherText(std::u16string_view cipher_text, SecretBytes& key) {
  std::u16string password = DecodeBase64W(cipher_text);
  std::string narrowed = WideToOem(password);
  key.Wipe();
  key.bytes().assign(narrowed);
  SecureWipe(narrowed);
  SecureWipe(password);
}

void KeyBytesFromPassword(std::u16string_view password, SecretBytes& key) {
  std::u16string cipher_text = EncodeBase64W(password);
  KeyBytesFromCipherText(cipher_text, key);
  SecureWipe(cipher_text);
}

}  // namespace quorvane
