// The traditional PKWARE encryption of ZIP members, both ways, and the
// password the program's archives are opened with.
//
// The system's minizip cannot be trusted with it (its decryption is built
// out, and its encryption reads zlib's CRC table with the wrong entry width,
// so nothing can open what it writes): archives are read and written raw and
// their members ciphered here. A member's data starts with a 12-byte header
// whose last byte, once deciphered, repeats the high byte of the member's CRC
// (or of its time when the sizes follow the data).
#ifndef VELMORA_COMMON_ZIP_TRADITIONAL_CIPHER_H_
#define VELMORA_COMMON_ZIP_TRADITIONAL_CIPHER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvane {

inline constexpr std::size_t kZipEncryptionHeaderBytes = 12;

// The password bytes: the base64 text decoded once, up to its first NUL.
// Wiped when it goes.
class ArchivePassword {
 public:
  explicit ArchivePassword(const std::string& base64);
  ArchivePassword(const ArchivePassword&) = delete;
  ArchivePassword& operator=(const ArchivePassword&) = delete;
  ~ArchivePassword();

  // Null for "no password", which reads unencrypted members.
  const char* get() const { return text_.empty() ? nullptr : text_.c_str(); }

 private:
  std::string text_;
};

// One member's cipher state, keyed by a NUL-terminated password; the keys
// are wiped when it goes.
class TraditionalZipCipher {
 public:
  explicit TraditionalZipCipher(const char* password);
  TraditionalZipCipher(const TraditionalZipCipher&) = delete;
  TraditionalZipCipher& operator=(const TraditionalZipCipher&) = delete;
  ~TraditionalZipCipher();

  void Encrypt(std::uint8_t* data, std::size_t size);
  void Decrypt(std::uint8_t* data, std::size_t size);

 private:
  std::uint8_t KeyStreamByte() const;
  void UpdateKeys(std::uint8_t byte);

  std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_ZIP_TRADITIONAL_CIPHER_H_
