// SHA-256 (FIPS 180-4), HMAC-SHA256 (RFC 2104) and PBKDF2-HMAC-SHA256
// (RFC 8018 section 5.2).
#ifndef VELMORA_CORE_CIPHER_SHA256_H_
#define VELMORA_CORE_CIPHER_SHA256_H_

#include <cstdint>

namespace quorvane {

inline constexpr int kSha256DigestSize = 32;
inline constexpr int kSha256BlockSize = 64;

struct Sha256Context {
  uint32_t state[8];
  uint8_t buffer[kSha256BlockSize];
  uint64_t compressed_bytes;  // whole blocks already compressed
  uint32_t buffered_bytes;
};

// Sets the FIPS 180-4 initial chaining words and empties the buffer.
void sha256Init(Sha256Context* context);
void sha256Update(Sha256Context* context, const uint8_t* data, uint64_t length);
void sha256Final(Sha256Context* context, uint8_t digest[kSha256DigestSize]);
void sha256Compress(Sha256Context* context, const uint8_t block[kSha256BlockSize]);
void sha256StoreDigest(const Sha256Context* context, uint8_t digest[kSha256DigestSize]);

void hmacSha256(const uint8_t* key, uint64_t key_length, const uint8_t* message,
                uint64_t message_length, uint8_t mac[kSha256DigestSize]);

void pbkdf2HmacSha256(const uint8_t* password, uint64_t password_length, const uint8_t* salt,
                      uint64_t salt_length, uint64_t iterations, uint8_t* output,
                      uint64_t output_length);

// The two compression functions behind sha256Compress (the processor's SHA
// instructions are used where present), exposed so that tests can hold one
// against the other. The accelerated one returns false where unavailable.
namespace sha256_detail {
void CompressWordsPortable(uint32_t state[8], const uint32_t block[16]);
bool CompressWordsAccelerated(uint32_t state[8], const uint32_t block[16]);
}  // namespace sha256_detail

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_SHA256_H_
