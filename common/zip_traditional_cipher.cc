/*
 * Implements the traditional ZIP stream cipher. Three 32-bit keys are seeded from the password.
 * Each data byte is XORed with a key-stream byte taken from the third key, and the keys then
 * advance on the plaintext byte. Encrypt and Decrypt therefore differ only in when the plaintext
 * is available to feed UpdateKeys.
 */
#include "common/zip_traditional_cipher.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "common/base64.h"
#include "common/secure_wipe.h"

namespace quorvane {
namespace {

// One step of zlib's table-driven CRC-32 update.
std::uint32_t Crc(std::uint32_t crc, std::uint8_t byte) {
  return static_cast<std::uint32_t>(get_crc_table()[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

ArchivePassword::ArchivePassword(const std::string& base64) {
  std::vector<std::uint8_t> bytes;
  if (!base64.empty() && Base64Decode(base64, bytes)) {
    // One allocation: a growing string would leave copies it never wiped.
    text_.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
  }
  SecureWipe(bytes);
}

ArchivePassword::~ArchivePassword() { SecureWipe(text_); }

// The password must not be null, since it is read until its NUL. An empty password leaves the
// initial keys in place.
TraditionalZipCipher::TraditionalZipCipher(const char* password) {
  for (const char* p = password; *p; ++p) UpdateKeys(static_cast<std::uint8_t>(*p));
}

TraditionalZipCipher::~TraditionalZipCipher() { SecureWipe(keys_, sizeof keys_); }

std::uint8_t TraditionalZipCipher::KeyStreamByte() const {
  const std::uint32_t temp = (keys_[2] | 2) & 0xFFFF;
  return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

void TraditionalZipCipher::UpdateKeys(std::uint8_t byte) {
  keys_[0] = Crc(keys_[0], byte);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = Crc(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

void TraditionalZipCipher::Encrypt(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t plain = data[i];
    data[i] ^= KeyStreamByte();
    // The plaintext is saved before XOR because the keys must advance on the unenciphered byte.
    UpdateKeys(plain);
  }
}

void TraditionalZipCipher::Decrypt(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    data[i] ^= KeyStreamByte();
    // Here data[i] is already deciphered, so the keys advance on the same plaintext as in Encrypt.
    UpdateKeys(data[i]);
  }
}

}  // namespace quorvane
