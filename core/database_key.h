// The key bytes of a diary's page cipher, made from the two forms in which a
// password reaches the core.
//
// Opening takes the password as cipher text (base64 of the low byte of each
// UTF-16 unit): the key is that text decoded, read back through the ANSI code
// page and narrowed to the OEM code page (CP932 both here). Re-keying and the
// password test take the plain password; it is first turned into its cipher
// text, so a password set through one form always opens through the other.
// For ASCII passwords the key bytes are the password's characters.
#ifndef VELMORA_CORE_DATABASE_KEY_H_
#define VELMORA_CORE_DATABASE_KEY_H_

#include <string>
#include <string_view>

namespace quorvane {

// Bytes that are wiped when they go out of scope. Neither copied nor moved,
// so no stray copy is left behind.
class SecretBytes {
 public:
  SecretBytes() = default;
  ~SecretBytes() { Wipe(); }

  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::string& bytes() { return bytes_; }
  const std::string& bytes() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  int size() const { return static_cast<int>(bytes_.size()); }

  void Wipe();

 private:
  std::string bytes_;
};

// An empty or undecodable cipher text gives no bytes: a plain diary.
void KeyBytesFromCipherText(std::u16string_view cipher_text, SecretBytes& key);
void KeyBytesFromPassword(std::u16string_view password, SecretBytes& key);

}  // namespace quorvane

#endif  // VELMORA_CORE_DATABASE_KEY_H_
