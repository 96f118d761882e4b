// ChaCha20 as in RFC 8439, with a 32-bit block counter that wraps without
// touching the nonce (the page format relies on that).
#ifndef VELMORA_CORE_CIPHER_CHACHA20_H_
#define VELMORA_CORE_CIPHER_CHACHA20_H_

#include <cstdint>

#include "core/cipher/vector_path.h"

namespace quorvane {

inline constexpr int kChaCha20KeySize = 32;
inline constexpr int kChaCha20NonceSize = 12;
inline constexpr int kChaCha20BlockSize = 64;

// Runs the 20 rounds over the 16-word state in place; the caller adds the
// input state to get a keystream block.
void chacha20Block(uint32_t state[16]);

// XORs `length` bytes of `data` with the keystream that starts at block
// `counter` for (key, nonce).
void chacha20Xor(uint8_t* data, uint64_t length, const uint8_t key[kChaCha20KeySize],
                 const uint8_t nonce[kChaCha20NonceSize], uint32_t counter);

// The same on a chosen vector path, which must be available.
void chacha20Xor(uint8_t* data, uint64_t length, const uint8_t key[kChaCha20KeySize],
                 const uint8_t nonce[kChaCha20NonceSize], uint32_t counter, VectorPath path);

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_CHACHA20_H_
