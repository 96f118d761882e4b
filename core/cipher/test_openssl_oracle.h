// OpenSSL as an independent implementation for the cipher tests (tests only).
#ifndef VELMORA_CORE_CIPHER_TEST_OPENSSL_ORACLE_H_
#define VELMORA_CORE_CIPHER_TEST_OPENSSL_ORACLE_H_

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/cipher/vector_path.h"

namespace quorvane::oracle {

// Test names of the vector paths (tests run once per path).
inline std::string VectorPathTestName(const ::testing::TestParamInfo<VectorPath>& path) {
  // Gtest accepts only letters, digits and underscores in parameter names, so these differ from
  // the display names that vectorPathName gives.
  switch (path.param) {
    case VectorPath::kPortable:
      return "Portable";
    case VectorPath::kAvx2:
      return "Avx2";
    case VectorPath::kAvx512:
      return "Avx512";
    case VectorPath::kAvx512Ifma:
      return "Avx512Ifma";
  }
  // Reached only for a value that is none of the four enumerators, such as an integer cast to
  // VectorPath.
  return "Unknown";
}

// Fills n bytes from OpenSSL's random generator and throws rather than return unfilled bytes; for
// n = 0 RAND_bytes is not called and the vector is empty.
inline std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> out(n);
  if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    throw std::runtime_error("RAND_bytes");
  }
  return out;
}

// ChaCha20 keystream XOR through OpenSSL; its 128-bit counter carries into the
// nonce, so callers keep clear of the 32-bit wrap.
inline void ChaCha20Xor(uint8_t* data, size_t n, const uint8_t* key, const uint8_t* nonce,
                        uint32_t counter) {
  // OpenSSL's 16-byte ChaCha20 IV is the 32-bit block counter in little-endian order followed by
  // the 12-byte nonce; counter 1 gives iv[0..3] = 01 00 00 00.
  uint8_t iv[16];
  iv[0] = static_cast<uint8_t>(counter);
  iv[1] = static_cast<uint8_t>(counter >> 8);
  iv[2] = static_cast<uint8_t>(counter >> 16);
  iv[3] = static_cast<uint8_t>(counter >> 24);
  std::memcpy(iv + 4, nonce, 12);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int out_len = 0;
  // Encrypts in place, with input and output the same buffer; a stream cipher emits as many bytes
  // as it takes, so no final call is made, and n = 0 skips the update. The context is freed on
  // both paths.
  if (EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key, iv) != 1 ||
      (n > 0 && EVP_EncryptUpdate(ctx, data, &out_len, data, static_cast<int>(n)) != 1)) {
    EVP_CIPHER_CTX_free(ctx);
    throw std::runtime_error("EVP chacha20");
  }
  EVP_CIPHER_CTX_free(ctx);
}

// One-shot Poly1305 through the EVP_MAC interface: a 32-byte one-time key and a 16-byte tag
// written to `tag`; the context and the fetched MAC are freed whether it succeeds or throws.
inline void Poly1305(const uint8_t* msg, size_t n, const uint8_t* key, uint8_t* tag) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  size_t tag_len = 0;
  if (EVP_MAC_init(ctx, key, 32, nullptr) != 1 || EVP_MAC_update(ctx, msg, n) != 1 ||
      EVP_MAC_final(ctx, tag, &tag_len, 16) != 1) {
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    throw std::runtime_error("EVP poly1305");
  }
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
}

// PBKDF2 with HMAC-SHA256 filling out_len bytes of `out`, as an independent result to compare the
// tested key derivation against.
inline void Pbkdf2(const uint8_t* pw, size_t pw_len, const uint8_t* salt, size_t salt_len,
                   int iterations, uint8_t* out, size_t out_len) {
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pw), static_cast<int>(pw_len), salt,
                        static_cast<int>(salt_len), iterations, EVP_sha256(),
                        static_cast<int>(out_len), out) != 1) {
    throw std::runtime_error("PKCS5_PBKDF2_HMAC");
  }
}

}  // namespace quorvane::oracle

#endif  // VELMORA_CORE_CIPHER_TEST_OPENSSL_ORACLE_H_
