#include "core/cipher/poly1305.h"

// GCC 12 warns of an uninitialised value inside its own AVX-512 intrinsics
// (the unused merge operand of their masked forms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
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

// The routines above in the signature of AbsorbInLanes: r^kLanes and the
// lanes in 44-bit limbs.
template <int kLanes, void (*kAbsorb)(const uint8_t*, const uint8_t*, uint64_t, uint64_t,
                                      const uint64_t*, uint64_t (*)[kLanes])>
void AbsorbIn26BitLimbs(const uint8_t* first, const uint8_t* m, uint64_t groups, uint64_t pad,
                        const Limbs& top, Limbs lanes[kLanes]) {
  uint64_t top26[5];
  To26(top, top26);
  uint64_t limbs[5][kLanes];
  kAbsorb(first, m, groups, pad, top26, limbs);
  for (int j = 0; j < kLanes; ++j) {
    const uint64_t lane[5] = {limbs[0][j], limbs[1][j], limbs[2][j], limbs[3][j], limbs[4][j]};
    lanes[j] = From26(lane);
  }
  WipeBytes(limbs, sizeof(limbs));
  WipeBytes(top26, sizeof(top26));
}

// ---- eight blocks at a time with 52-bit multiply-add (AVX-512 IFMA) --------
//
// The 44, 44 and 42-bit limbs of the scalar code, one block per lane. The low
// and high 52 bits of the products are summed apart; a high half weighs 2^52
// = 2^8 * 2^44 above its column, and above 2^130 it comes back times 5.
__attribute__((target("avx512f,avx512ifma"), always_inline)) inline void SplitEight44(
    const uint8_t* p, __m512i out[3]) {
  const __m512i mask = _mm512_set1_epi64(kMask44);
  const __m512i a = _mm512_loadu_si512(p);
  const __m512i b = _mm512_loadu_si512(p + 64);
  const __m512i lo = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), b);
  const __m512i hi = _mm512_permutex2var_epi64(a, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), b);
  out[0] = _mm512_and_si512(lo, mask);
  out[1] =
      _mm512_and_si512(_mm512_or_si512(_mm512_srli_epi64(lo, 44), _mm512_slli_epi64(hi, 20)), mask);
  out[2] = _mm512_or_si512(_mm512_srli_epi64(hi, 24), _mm512_set1_epi64(1LL << 40));
}

__attribute__((target("avx512f,avx512ifma"))) void AbsorbGroupsIfma(const uint8_t* first,
                                                                    const uint8_t* m,
                                                                    uint64_t groups, uint64_t pad,
                                                                    const Limbs& r8,
                                                                    Limbs lanes[8]) {
  const __m512i mask44 = _mm512_set1_epi64(kMask44);
  const __m512i mask42 = _mm512_set1_epi64(kMask42);
  const __m512i r0 = _mm512_set1_epi64(static_cast<long long>(r8.v[0]));
  const __m512i r1 = _mm512_set1_epi64(static_cast<long long>(r8.v[1]));
  const __m512i r2 = _mm512_set1_epi64(static_cast<long long>(r8.v[2]));
  const __m512i s1 = _mm512_set1_epi64(static_cast<long long>(r8.v[1] * 20));
  const __m512i s2 = _mm512_set1_epi64(static_cast<long long>(r8.v[2] * 20));
  const __m512i zero = _mm512_setzero_si512();
#define LO(acc, a, b) _mm512_madd52lo_epu64(acc, a, b)
#define HI(acc, a, b) _mm512_madd52hi_epu64(acc, a, b)
#define ADD(a, b) _mm512_add_epi64(a, b)
  __m512i h[3], next[3];
  SplitEight44(first, h);
  h[2] = _mm512_maskz_mov_epi64(static_cast<__mmask8>(0xff << pad), h[2]);
  for (uint64_t g = 1; g < groups; ++g, m += 128) {
    // h * r^8, column by column, in short chains of multiply-adds
    const __m512i l0 = ADD(LO(LO(zero, h[0], r0), h[1], s2), LO(zero, h[2], s1));
    const __m512i l1 = ADD(LO(LO(zero, h[0], r1), h[1], r0), LO(zero, h[2], s2));
    const __m512i l2 = ADD(LO(LO(zero, h[0], r2), h[1], r1), LO(zero, h[2], r0));
    const __m512i u0 = ADD(HI(HI(zero, h[0], r0), h[1], s2), HI(zero, h[2], s1));
    const __m512i u1 = ADD(HI(HI(zero, h[0], r1), h[1], r0), HI(zero, h[2], s2));
    const __m512i u2 = ADD(HI(HI(zero, h[0], r2), h[1], r1), HI(zero, h[2], r0));
    SplitEight44(m, next);
    // 2^(88 + 52) = 2^130 * 2^10, which is 5 * 2^10 = 2^12 + 2^10 modulo p.
    __m512i d0 = ADD(l0, ADD(_mm512_slli_epi64(u2, 12), _mm512_slli_epi64(u2, 10)));
    __m512i d1 = ADD(l1, _mm512_slli_epi64(u0, 8));
    __m512i d2 = ADD(l2, _mm512_slli_epi64(u1, 8));
    // One carry step on all limbs at once leaves each a few bits over its
    // width, far below the 52 bits a multiply-add takes.
    const __m512i c0 = _mm512_srli_epi64(d0, 44);
    const __m512i c1 = _mm512_srli_epi64(d1, 44);
    const __m512i c2 = _mm512_srli_epi64(d2, 42);
    d0 = ADD(_mm512_and_si512(d0, mask44), ADD(c2, _mm512_slli_epi64(c2, 2)));
    d1 = ADD(_mm512_and_si512(d1, mask44), c0);
    d2 = ADD(_mm512_and_si512(d2, mask42), c1);
    // + the next eight blocks
    h[0] = ADD(d0, next[0]);
    h[1] = ADD(d1, next[1]);
    h[2] = ADD(d2, next[2]);
  }
#undef ADD
#undef HI
#undef LO
  alignas(64) uint64_t limbs[3][8];
  for (int i = 0; i < 3; ++i) _mm512_store_si512(limbs[i], h[i]);
  for (int j = 0; j < 8; ++j) lanes[j] = {{limbs[0][j], limbs[1][j], limbs[2][j]}};
  WipeBytes(limbs, sizeof(limbs));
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
  Limbs lanes[kLanes];
  absorb(first, message + 16 * (kLanes - pad), groups, pad, powers[kLanes - 1], lanes);
  Wide sum[3] = {0, 0, 0};
  for (int j = 0; j < kLanes; ++j) {
    MulColumns(lanes[j], powers[kLanes - 1 - j], d);
    sum[0] += d[0];
    sum[1] += d[1];
    sum[2] += d[2];
  }
  WipeBytes(first, sizeof(first));
  WipeBytes(lanes, sizeof(lanes));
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
    if (path == VectorPath::kAvx512Ifma && length >= 512) {
      h = AbsorbInLanes<8>(message, blocks, r, AbsorbGroupsIfma);
    } else if (path == VectorPath::kAvx512 && length >= 512) {
      h = AbsorbInLanes<8>(message, blocks, r, AbsorbIn26BitLimbs<8, AbsorbGroupsAvx512>);
    } else {
      h = AbsorbInLanes<4>(message, blocks, r, AbsorbIn26BitLimbs<4, AbsorbGroupsAvx2>);
    }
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
