#include "core/cipher/poly1305.h"

#include <cstring>

#include "core/cipher/crypto_bytes.h"

namespace quorvane {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t kMask44 = 0xfffffffffffULL;
constexpr uint64_t kMask42 = 0x3ffffffffffULL;

// The accumulator and r in three limbs of 44, 44 and 42 bits.
struct Poly1305State {
  uint64_t r[3];
  uint64_t h[3];
};

void AbsorbBlock(Poly1305State& st, const uint8_t block[16], uint64_t high_bit) {
  const uint64_t t0 = LoadLe64(block);
  const uint64_t t1 = LoadLe64(block + 8);
  uint64_t h0 = st.h[0] + (t0 & kMask44);
  uint64_t h1 = st.h[1] + (((t0 >> 44) | (t1 << 20)) & kMask44);
  uint64_t h2 = st.h[2] + (((t1 >> 24) & kMask42) | high_bit);
  const uint64_t r0 = st.r[0], r1 = st.r[1], r2 = st.r[2];
  const uint64_t s1 = r1 * 20, s2 = r2 * 20;
  Wide d0 = static_cast<Wide>(h0) * r0 + static_cast<Wide>(h1) * s2 + static_cast<Wide>(h2) * s1;
  Wide d1 = static_cast<Wide>(h0) * r1 + static_cast<Wide>(h1) * r0 + static_cast<Wide>(h2) * s2;
  Wide d2 = static_cast<Wide>(h0) * r2 + static_cast<Wide>(h1) * r1 + static_cast<Wide>(h2) * r0;
  uint64_t c = static_cast<uint64_t>(d0 >> 44);
  h0 = static_cast<uint64_t>(d0) & kMask44;
  d1 += c;
  c = static_cast<uint64_t>(d1 >> 44);
  h1 = static_cast<uint64_t>(d1) & kMask44;
  d2 += c;
  c = static_cast<uint64_t>(d2 >> 42);
  h2 = static_cast<uint64_t>(d2) & kMask42;
  h0 += c * 5;
  c = h0 >> 44;
  h0 &= kMask44;
  h1 += c;
  st.h[0] = h0;
  st.h[1] = h1;
  st.h[2] = h2;
}

}  // namespace

void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize]) {
  Poly1305State st{};
  const uint64_t k0 = LoadLe64(key);
  const uint64_t k1 = LoadLe64(key + 8);
  st.r[0] = k0 & 0xffc0fffffffULL;
  st.r[1] = ((k0 >> 44) | (k1 << 20)) & 0xfffffc0ffffULL;
  st.r[2] = (k1 >> 24) & 0x00ffffffc0fULL;

  while (length >= 16) {
    AbsorbBlock(st, message, 1ULL << 40);
    message += 16;
    length -= 16;
  }
  if (length > 0) {
    uint8_t last[16] = {};
    std::memcpy(last, message, static_cast<size_t>(length));
    last[length] = 1;
    AbsorbBlock(st, last, 0);
    WipeBytes(last, sizeof(last));
  }

  // Full carry, then h - p chosen in constant time when h >= p.
  uint64_t h0 = st.h[0], h1 = st.h[1], h2 = st.h[2];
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
  WipeBytes(&st, sizeof(st));
}

}  // namespace quorvane
