// Poly1305 one-time authenticator (RFC 8439 section 2.5).
#ifndef VELMORA_CORE_CIPHER_POLY1305_H_
#define VELMORA_CORE_CIPHER_POLY1305_H_

#include <cstdint>

#include "core/cipher/vector_path.h"

namespace quorvane {

inline constexpr int kPoly1305KeySize = 32;
inline constexpr int kPoly1305TagSize = 16;

// Writes the tag of `message` under the one-time `key`.
void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize]);

// The same on a chosen vector path, which must be available.
void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize], VectorPath path);

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_POLY1305_H_
