#include "core/cipher/poly1305.h"

// GCC 12 warns of an uninitialised value inside its own AVX-512 intrinsics
// (the unused merge operand of their masked forms).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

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

// ---- four blocks at a time in 256-bit vectors ------------------------------
//
// Lane j of the accumulator takes blocks j, j + 4, j + 8, ... (Horner with
// r^4, five 26-bit limbs per lane); at the end lane j is multiplied by
// r^(4 - j) and the lanes are summed.

constexpr uint64_t kMask26 = 0x3ffffff;

void To26(const Limbs& x, uint64_t out[5]) {
  Wide acc = static_cast<Wide>(x.v[0]) + (static_cast<Wide>(x.v[1]) << 44);
  out[0] = static_cast<uint64_t>(acc) & kMask26;
  acc >>= 26;
  out[1] = static_cast<uint64_t>(acc) & kMask26;
  acc >>= 26;
  acc += static_cast<Wide>(x.v[2]) << 36;
  out[2] = static_cast<uint64_t>(acc) & kMask26;
  acc >>= 26;
  out[3] = static_cast<uint64_t>(acc) & kMask26;
  acc >>= 26;
  out[4] = static_cast<uint64_t>(acc);
}

Limbs From26(const uint64_t l[5]) {
  Wide acc = static_cast<Wide>(l[0]) + (static_cast<Wide>(l[1]) << 26) +
             (static_cast<Wide>(l[2]) << 52) + (static_cast<Wide>(l[3]) << 78);
  Limbs x;
  x.v[0] = static_cast<uint64_t>(acc) & kMask44;
  acc >>= 44;
  acc += static_cast<Wide>(l[4]) << 60;
  x.v[1] = static_cast<uint64_t>(acc) & kMask44;
  acc >>= 44;
  x.v[2] = static_cast<uint64_t>(acc);
  return x;
}

// Limbs of four consecutive blocks, limb-major: out[limb][block].
void SplitFour26(const uint8_t* m, uint64_t out[5][4]) {
  for (int b = 0; b < 4; ++b, m += 16) {
    const uint32_t t0 = LoadLe32(m), t1 = LoadLe32(m + 4), t2 = LoadLe32(m + 8),
                   t3 = LoadLe32(m + 12);
    out[0][b] = t0 & kMask26;
    out[1][b] = ((t0 >> 26) | (static_cast<uint64_t>(t1) << 6)) & kMask26;
    out[2][b] = ((t1 >> 20) | (static_cast<uint64_t>(t2) << 12)) & kMask26;
    out[3][b] = ((t2 >> 14) | (static_cast<uint64_t>(t3) << 18)) & kMask26;
    out[4][b] = (t3 >> 8) | (1u << 24);
  }
}

// Absorbs `groups` groups of four blocks (at least one) into the four lane
// accumulators `lanes[limb][lane]`: the first group from `first`, whose
// leading `pad` lanes are zero blocks that add nothing, the others from `m`.
__attribute__((target("avx2"))) void AbsorbGroupsAvx2(const uint8_t* first, const uint8_t* m,
                                                      uint64_t groups, uint64_t pad,
                                                      const uint64_t r4[5], uint64_t lanes[5][4]) {
  const __m256i mask = _mm256_set1_epi64x(kMask26);
  __m256i r[5], s[5];
  for (int i = 0; i < 5; ++i) {
    r[i] = _mm256_set1_epi64x(static_cast<long long>(r4[i]));
    s[i] = _mm256_set1_epi64x(static_cast<long long>(r4[i] * 5));
  }
  uint64_t limbs[5][4];
  __m256i h[5];
  SplitFour26(first, limbs);
  for (uint64_t b = 0; b < pad; ++b) limbs[4][b] = 0;
  for (int i = 0; i < 5; ++i) h[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[i]));
  for (uint64_t g = 1; g < groups; ++g, m += 64) {
    // h * r^4
    __m256i d0 = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(h[0], r[0]), _mm256_mul_epu32(h[1], s[4])),
        _mm256_add_epi64(
            _mm256_mul_epu32(h[2], s[3]),
            _mm256_add_epi64(_mm256_mul_epu32(h[3], s[2]), _mm256_mul_epu32(h[4], s[1]))));
    __m256i d1 = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(h[0], r[1]), _mm256_mul_epu32(h[1], r[0])),
        _mm256_add_epi64(
            _mm256_mul_epu32(h[2], s[4]),
            _mm256_add_epi64(_mm256_mul_epu32(h[3], s[3]), _mm256_mul_epu32(h[4], s[2]))));
    __m256i d2 = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(h[0], r[2]), _mm256_mul_epu32(h[1], r[1])),
        _mm256_add_epi64(
            _mm256_mul_epu32(h[2], r[0]),
            _mm256_add_epi64(_mm256_mul_epu32(h[3], s[4]), _mm256_mul_epu32(h[4], s[3]))));
    __m256i d3 = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(h[0], r[3]), _mm256_mul_epu32(h[1], r[2])),
        _mm256_add_epi64(
            _mm256_mul_epu32(h[2], r[1]),
            _mm256_add_epi64(_mm256_mul_epu32(h[3], r[0]), _mm256_mul_epu32(h[4], s[4]))));
    __m256i d4 = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(h[0], r[4]), _mm256_mul_epu32(h[1], r[3])),
        _mm256_add_epi64(
            _mm256_mul_epu32(h[2], r[2]),
            _mm256_add_epi64(_mm256_mul_epu32(h[3], r[1]), _mm256_mul_epu32(h[4], r[0]))));
    // Carry back to 26-bit limbs (2^130 = 5 modulo p).
    __m256i c = _mm256_srli_epi64(d0, 26);
    d0 = _mm256_and_si256(d0, mask);
    d1 = _mm256_add_epi64(d1, c);
    c = _mm256_srli_epi64(d1, 26);
    d1 = _mm256_and_si256(d1, mask);
    d2 = _mm256_add_epi64(d2, c);
    c = _mm256_srli_epi64(d2, 26);
    d2 = _mm256_and_si256(d2, mask);
    d3 = _mm256_add_epi64(d3, c);
    c = _mm256_srli_epi64(d3, 26);
    d3 = _mm256_and_si256(d3, mask);
    d4 = _mm256_add_epi64(d4, c);
    c = _mm256_srli_epi64(d4, 26);
    d4 = _mm256_and_si256(d4, mask);
    d0 = _mm256_add_epi64(d0, _mm256_add_epi64(c, _mm256_slli_epi64(c, 2)));
    c = _mm256_srli_epi64(d0, 26);
    d0 = _mm256_and_si256(d0, mask);
    d1 = _mm256_add_epi64(d1, c);
    // + the next four blocks
    SplitFour26(m, limbs);
    h[0] = _mm256_add_epi64(d0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[0])));
    h[1] = _mm256_add_epi64(d1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[1])));
    h[2] = _mm256_add_epi64(d2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[2])));
    h[3] = _mm256_add_epi64(d3, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[3])));
    h[4] = _mm256_add_epi64(d4, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(limbs[4])));
  }
  for (int i = 0; i < 5; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[i]), h[i]);
  WipeBytes(limbs, sizeof(limbs));
}

// ---- eight blocks at a time in 512-bit vectors ------------------------------
//
// As above with eight lanes and r^8; the blocks are split into 26-bit limbs
// in the vectors themselves (two loads, one 64-bit gather of the low and one
// of the high halves).
__attribute__((target("avx512f"), always_inline)) inline void SplitEight26(const uint8_t* p,
                                                                           __m512i out[5]) {
  const __m512i mask = _mm512_set1_epi64(kMask26);
  const __m512i a = _mm512_loadu_si512(p);
  const __m512i b = _mm512_loadu_si512(p + 64);
  const __m512i lo = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
  const __m512i hi = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
  out[0] = _mm512_and_si512(lo, mask);
  out[1] = _mm512_and_si512(_mm512_srli_epi64(lo, 26), mask);
  out[2] =
      _mm512_and_si512(_mm512_or_si512(_mm512_srli_epi64(lo, 52), _mm512_slli_epi64(hi, 12)), mask);
  out[3] = _mm512_and_si512(_mm512_srli_epi64(hi, 14), mask);
  out[4] = _mm512_or_si512(_mm512_srli_epi64(hi, 40), _mm512_set1_epi64(1 << 24));
}

__attribute__((target("avx512f"))) void AbsorbGroupsAvx512(const uint8_t* first, const uint8_t* m,
                                                           uint64_t groups, uint64_t pad,
                                                           const uint64_t r8[5],
                                                           uint64_t lanes[5][8]) {
  const __m512i mask = _mm512_set1_epi64(kMask26);
  __m512i r[5], s[5];
  for (int i = 0; i < 5; ++i) {
    r[i] = _mm512_set1_epi64(static_cast<long long>(r8[i]));
    s[i] = _mm512_set1_epi64(static_cast<long long>(r8[i] * 5));
  }
#define MUL(a, b) _mm512_mul_epu32(a, b)
#define ADD(a, b) _mm512_add_epi64(a, b)
  __m512i h[5], next[5];
  SplitEight26(first, h);
  h[4] = _mm512_maskz_mov_epi64(static_cast<__mmask8>(0xff << pad), h[4]);
  for (uint64_t g = 1; g < groups; ++g, m += 128) {
    // h * r^8
    __m512i d0 = ADD(ADD(MUL(h[0], r[0]), MUL(h[1], s[4])),
                     ADD(MUL(h[2], s[3]), ADD(MUL(h[3], s[2]), MUL(h[4], s[1]))));
    __m512i d1 = ADD(ADD(MUL(h[0], r[1]), MUL(h[1], r[0])),
                     ADD(MUL(h[2], s[4]), ADD(MUL(h[3], s[3]), MUL(h[4], s[2]))));
    __m512i d2 = ADD(ADD(MUL(h[0], r[2]), MUL(h[1], r[1])),
                     ADD(MUL(h[2], r[0]), ADD(MUL(h[3], s[4]), MUL(h[4], s[3]))));
    __m512i d3 = ADD(ADD(MUL(h[0], r[3]), MUL(h[1], r[2])),
                     ADD(MUL(h[2], r[1]), ADD(MUL(h[3], r[0]), MUL(h[4], s[4]))));
    __m512i d4 = ADD(ADD(MUL(h[0], r[4]), MUL(h[1], r[3])),
                     ADD(MUL(h[2], r[2]), ADD(MUL(h[3], r[1]), MUL(h[4], r[0]))));
    SplitEight26(m, next);
    // Carry back to 26-bit limbs (2^130 = 5 modulo p), two chains at once.
    __m512i c0 = _mm512_srli_epi64(d0, 26), c3 = _mm512_srli_epi64(d3, 26);
    d0 = _mm512_and_si512(d0, mask);
    d3 = _mm512_and_si512(d3, mask);
    d1 = ADD(d1, c0);
    d4 = ADD(d4, c3);
    c0 = _mm512_srli_epi64(d1, 26);
    c3 = _mm512_srli_epi64(d4, 26);
    d1 = _mm512_and_si512(d1, mask);
    d4 = _mm512_and_si512(d4, mask);
    d2 = ADD(d2, c0);
    d0 = ADD(d0, ADD(c3, _mm512_slli_epi64(c3, 2)));
    c0 = _mm512_srli_epi64(d2, 26);
    c3 = _mm512_srli_epi64(d0, 26);
    d2 = _mm512_and_si512(d2, mask);
    d0 = _mm512_and_si512(d0, mask);
    d3 = ADD(d3, c0);
    d1 = ADD(d1, c3);
    c0 = _mm512_srli_epi64(d3, 26);
    d3 = _mm512_and_si512(d3, mask);
    d4 = ADD(d4, c0);
    // + the next eight blocks
    h[0] = ADD(d0, next[0]);
    h[1] = ADD(d1, next[1]);
    h[2] = ADD(d2, next[2]);
    h[3] = ADD(d3, next[3]);
    h[4] = ADD(d4, next[4]);
  }
#undef ADD
#undef MUL
  for (int i = 0; i < 5; ++i) _mm512_storeu_si512(lanes[i], h[i]);
}

// Absorbs every whole block of the message with the vector routine `absorb`
// and folds the lanes back into one accumulator: lane j times
// r^(kLanes - j), summed. The blocks are counted so that the last one lands
// in the last lane: the first group is led by zero blocks, which add nothing
// to the polynomial, and no block is left for a scalar tail.
template <int kLanes, typename Absorb>
Limbs AbsorbInLanes(const uint8_t* message, uint64_t blocks, const Limbs& r, Absorb absorb) {
  Limbs powers[kLanes];  // powers[i] = r^(i + 1), in few sequential steps
  Wide d[3];
  powers[0] = r;
  for (int i = 1; i < kLanes; ++i) {
    const int half = i < 4 ? (i - 1) / 2 : 3;  // r^(i+1) = r^(half+1) * r^(i-half)
    MulColumns(powers[half], powers[i - 1 - half], d);
    powers[i] = Carry(d);
  }
  const uint64_t groups = (blocks + kLanes - 1) / kLanes;
  const uint64_t pad = groups * kLanes - blocks;
  uint8_t first[16 * kLanes] = {};
  std::memcpy(first + 16 * pad, message, 16 * (kLanes - pad));
  uint64_t top[5];
  To26(powers[kLanes - 1], top);
  uint64_t lanes[5][kLanes];
  absorb(first, message + 16 * (kLanes - pad), groups, pad, top, lanes);
  Wide sum[3] = {0, 0, 0};
  for (int j = 0; j < kLanes; ++j) {
    const uint64_t lane[5] = {lanes[0][j], lanes[1][j], lanes[2][j], lanes[3][j], lanes[4][j]};
    MulColumns(From26(lane), powers[kLanes - 1 - j], d);
    sum[0] += d[0];
    sum[1] += d[1];
    sum[2] += d[2];
  }
  WipeBytes(first, sizeof(first));
  WipeBytes(lanes, sizeof(lanes));
  WipeBytes(top, sizeof(top));
  WipeBytes(powers, sizeof(powers));
  return Carry(sum);
}

}  // namespace

void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize]) {
  poly1305Mac(message, length, key, tag, bestVectorPath());
}

void poly1305Mac(const uint8_t* message, uint64_t length, const uint8_t key[kPoly1305KeySize],
                 uint8_t tag[kPoly1305TagSize], VectorPath path) {
  const uint64_t k0 = LoadLe64(key);
  const uint64_t k1 = LoadLe64(key + 8);
  const Limbs r = {{k0 & 0xffc0fffffffULL, ((k0 >> 44) | (k1 << 20)) & 0xfffffc0ffffULL,
                    (k1 >> 24) & 0x00ffffffc0fULL}};
  Limbs h = {{0, 0, 0}};
  Wide d[3];
  if (path != VectorPath::kPortable && length >= 256) {
    const uint64_t blocks = length / 16;
    h = path == VectorPath::kAvx512 && length >= 512
            ? AbsorbInLanes<8>(message, blocks, r, AbsorbGroupsAvx512)
            : AbsorbInLanes<4>(message, blocks, r, AbsorbGroupsAvx2);
    message += blocks * 16;
    length -= blocks * 16;
  }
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
