// MD5 (RFC 1321) of buffers and files, as 32 lowercase hexadecimal digits.
// Together with the byte size, the digest is the key by which stored
// attachments are matched. Each caller uses its own object.
#ifndef VELMORA_COMMON_MD5_H_
#define VELMORA_COMMON_MD5_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

class Md5 {
 public:
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::size_t kHexDigestSize = 32;

  Md5() { Init(); }

  // Starts a new digest.
  Md5& Init();

  // Absorbs `size` bytes; sizes and the running length are 64-bit.
  void Update(const void* data, std::uint64_t size);

  // The RFC 1321 compression of one 64-byte block into the state.
  void Transform(const std::uint8_t* block);

  // Pads, fills digest() and hex_digest(), and wipes the working state.
  void Final();

  // Restarts and digests the file's content, read in 1024-byte pieces; a read
  // error ends the digest at the bytes read so far. Returns the hex digest
  // (owned by this object), or nullptr when the file cannot be opened as a
  // file; then "<path> can't be opened" goes to standard output. Paths are
  // UTF-8.
  const char* DigestFile(const std::string& path);

  const std::array<std::uint8_t, kDigestSize>& digest() const { return digest_; }
  std::string_view hex_digest() const { return {hex_digest_, kHexDigestSize}; }

 private:
  std::uint32_t state_[4];
  std::uint64_t bit_count_;  // wraps, as RFC 1321 allows
  std::uint8_t buffer_[64];
  std::array<std::uint8_t, kDigestSize> digest_{};
  char hex_digest_[kHexDigestSize + 1] = {};
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_MD5_H_
