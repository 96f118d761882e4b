#include "core/cipher/poly1305.h"

#include <cstring>

#include "core/cipher/crypto_bytes.h"

namespace quorvane {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t kMask44 = 0xfffffffffffULL;
constexpr uint64_t kMask42 = 0x3ffffffffffULL;

// Numbers below 2^130 in three limbs of 44, 44 and 42 bits.
struct Limbs {
  uint64_t v[3];
};

Limbs Split(const uint8_t block[16], uint64_t high_bit) {
  const uint64_t t0 = LoadLe64(block);
  const uint64_t t1 = LoadLe64(block + 8);
  return {{t0 & kMask44, ((t0 >> 44) | (t1 << 20)) & kMask44, ((t1 >> 24) & kMask42) | high_bit}};
}

// The three 128-bit column sums of a * b modulo 2^130 - 5, before carrying.
inline void MulColumns(const Limbs& a, const Limbs& b, Wide d[3]) {
  const uint64_t s1 = b.v[1] * 20, s2 = b.v[2] * 20;
  d[0] = static_cast<Wide>(a.v[0]) * b.v[0] + static_cast<Wide>(a.v[1]) * s2 +
         static_cast<Wide>(a.v[2]) * s1;
  d[1] = static_cast<Wide>(a.v[0]) * b.v[1] + static_cast<Wide>(a.v[1]) * b.v[0] +
         static_cast<Wide>(a.v[2]) * s2;
  d[2] = static_cast<Wide>(a.v[0]) * b.v[2] + static_cast<Wide>(a.v[1]) * b.v[1] +
         static_cast<Wide>(a.v[2]) * b.v[0];
}

inline Limbs Carry(Wide d[3]) {
  Limbs h;
  uint64_t c = static_cast<uint64_t>(d[0] >> 44);
  h.v[0] = static_cast<uint64_t>(d[0]) & kMask44;
  d[1] += c;
  c = static_cast<uint64_t>(d[1] >> 44);
  h.v[1] = static_cast<uint64_t>(d[1]) & kMask44;
  d[2] += c;
  c = static_cast<uint64_t>(d[2] >> 42);
  h.v[2] = static_cast<uint64_t>(d[2]) & kMask42;
  h.v[0] += c * 5;
  c = h.v[0] >> 44;
  h.v[0] &= kMask44;
  h.v[1] += c;
  return h;
}

inline Limbs Add(const Limbs& a, const Limbs& b) {
  return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]}};
}

}  // namespace

void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize]) {
  const uint64_t k0 = LoadLe64(key);
  const uint64_t k1 = LoadLe64(key + 8);
  const Limbs r = {{k0 & 0xffc0fffffffULL, ((k0 >> 44) | (k1 << 20)) & 0xfffffc0ffffULL,
                    (k1 >> 24) & 0x00ffffffc0fULL}};
  Limbs h = {{0, 0, 0}};
  Wide d[3];
  if (length >= 64) {
    // Two blocks per step, h = (h + m1) r^2 + m2 r: two independent products
    // and one carry pass.
    MulColumns(r, r, d);
    const Limbs r2 = Carry(d);
    while (length >= 32) {
      Wide e[3];
      MulColumns(Add(h, Split(message, 1ULL << 40)), r2, d);
      MulColumns(Split(message + 16, 1ULL << 40), r, e);
      d[0] += e[0];
      d[1] += e[1];
      d[2] += e[2];
      h = Carry(d);
      message += 32;
      length -= 32;
    }
  }
  while (length >= 16) {
    MulColumns(Add(h, Split(message, 1ULL << 40)), r, d);
    h = Carry(d);
    message += 16;
    length -= 16;
  }
  if (length > 0) {
    uint8_t last[16] = {};
    std::memcpy(last, message, static_cast<size_t>(length));
    last[length] = 1;
    MulColumns(Add(h, Split(last, 0)), r, d);
    h = Carry(d);
    WipeBytes(last, sizeof(last));
  }

  // Full carry, then h - p chosen in constant time when h >= p.
  uint64_t h0 = h.v[0], h1 = h.v[1], h2 = h.v[2];
  uint64_t c = h1 >> 44;
  h1 &= kMask44;
  h2 += c;
  c = h2 >> 42;
  h2 &= kMask42;
  h0 += c * 5;
  c = h0 >> 44;
  h0 &= kMask44;
  h1 += c;
  c = h1 >> 44;
  h1 &= kMask44;
  h2 += c;
  c = h2 >> 42;
  h2 &= kMask42;
  h0 += c * 5;
  c = h0 >> 44;
  h0 &= kMask44;
  h1 += c;

  uint64_t g0 = h0 + 5;
  c = g0 >> 44;
  g0 &= kMask44;
  uint64_t g1 = h1 + c;
  c = g1 >> 44;
  g1 &= kMask44;
  uint64_t g2 = h2 + c - (1ULL << 42);
  c = (g2 >> 63) - 1;
  g0 &= c;
  g1 &= c;
  g2 &= c;
  c = ~c;
  h0 = (h0 & c) | g0;
  h1 = (h1 & c) | g1;
  h2 = (h2 & c) | g2;

  const uint64_t p0 = LoadLe64(key + 16);
  const uint64_t p1 = LoadLe64(key + 24);
  h0 += p0 & kMask44;
  c = h0 >> 44;
  h0 &= kMask44;
  h1 += (((p0 >> 44) | (p1 << 20)) & kMask44) + c;
  c = h1 >> 44;
  h1 &= kMask44;
  h2 += ((p1 >> 24) & kMask42) + c;
  h2 &= kMask42;

  StoreLe64(tag, h0 | (h1 << 44));
  StoreLe64(tag + 8, (h1 >> 20) | (h2 << 24));
  WipeBytes(&h, sizeof(h));
  WipeBytes(d, sizeof(d));
}

}  // namespace quorvane
