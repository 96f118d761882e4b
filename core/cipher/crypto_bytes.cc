/*
 * Wipes buffers and compares bytes without stopping at the first difference.
 */
#include "core/cipher/crypto_bytes.h"

#include <string.h>

namespace quorvane {

void WipeBytes(void* data, size_t size) {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}

bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, size_t size) {
  volatile uint8_t diff = 0;
  // ORs every byte's XOR into diff, so a size of 0 compares equal.
  for (size_t i = 0; i < size; ++i) diff = diff | static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace quorvane
