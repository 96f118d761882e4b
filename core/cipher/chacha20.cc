/*
 * Implements the ChaCha20 stream cipher. chacha20Xor builds the 16-word state from key, nonce and
 * counter, and picks a group routine for the vector path. It XORs whole groups of 8 or 16 blocks,
 * then finishes the rest with a masked group, a padded copy or single blocks. Each group routine
 * computes its blocks side by side, one vector per state word, and transposes the words back into
 * byte order before the XOR. Word 12, the block counter, is the only state word the routines
 * change: it advances by the blocks consumed and wraps modulo 2^32.
 */
#include "core/cipher/chacha20.h"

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

// Only called with n of 16, 12, 8 or 7, so neither shift reaches 32.
inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// One quarter round on words a, b, c, d of x: add, xor and rotate by 16, 12, 8 and 7 in that
// order; chacha20Block applies it to the four columns and then the four diagonals.
#define VELMORA_QUARTER(x, a, b, c, d) \
  x[a] += x[b];                        \
  x[d] = Rotl(x[d] ^ x[a], 16);        \
  x[c] += x[d];                        \
  x[b] = Rotl(x[b] ^ x[c], 12);        \
  x[a] += x[b];                        \
  x[d] = Rotl(x[d] ^ x[a], 8);         \
  x[c] += x[d];                        \
  x[b] = Rotl(x[b] ^ x[c], 7)

// Words 0-3 are the fixed ChaCha20 constants, 4-11 the 32-byte key as little-endian words, 12 the
// block counter and 13-15 the 12-byte nonce.
void InitState(uint32_t state[16], const uint8_t* key, const uint8_t* nonce, uint32_t counter) {
  state[0] = 0x61707865;
  state[1] = 0x3320646e;
  state[2] = 0x79622d32;
  state[3] = 0x6b206574;
  for (int i = 0; i < 8; ++i) state[4 + i] = LoadLe32(key + 4 * i);
  state[12] = counter;
  for (int i = 0; i < 3; ++i) state[13 + i] = LoadLe32(nonce + 4 * i);
}

// One keystream block XORed into up to 64 bytes.
void XorOneBlock(uint8_t* data, size_t size, const uint32_t input[16]) {
  uint32_t x[16];
  std::memcpy(x, input, sizeof(x));
  chacha20Block(x);
  uint8_t block[kChaCha20BlockSize];
  // The rounds run on a copy so the input can be added back (the feed-forward). size must be at
  // most 64, and only the first size bytes of data are touched, so a short final block stays
  // inside the caller's buffer.
  for (int i = 0; i < 16; ++i) StoreLe32(block + 4 * i, x[i] + input[i]);
  for (size_t i = 0; i < size; ++i) data[i] ^= block[i];
  WipeBytes(block, sizeof(block));
  WipeBytes(x, sizeof(x));
}

// One state word of 8 or 16 consecutive blocks.
typedef uint32_t Lanes8 __attribute__((vector_size(32)));
typedef uint32_t Lanes16 __attribute__((vector_size(64)));

// Lane-wise rotate; as with Rotl, n is only 7 to 16.
#define VELMORA_ROTL_LANES(v, n) (((v) << (n)) | ((v) >> (32 - (n))))

#define VELMORA_LANE_QUARTER(a, b, c, d)      \
  x[a] += x[b];                               \
  x[d] = VELMORA_ROTL_LANES(x[d] ^ x[a], 16); \
  x[c] += x[d];                               \
  x[b] = VELMORA_ROTL_LANES(x[b] ^ x[c], 12); \
  x[a] += x[b];                               \
  x[d] = VELMORA_ROTL_LANES(x[d] ^ x[a], 8);  \
  x[c] += x[d];                               \
  x[b] = VELMORA_ROTL_LANES(x[b] ^ x[c], 7)

// kN consecutive blocks at once, one vector per state word; inlined into
// functions compiled for the vector width.
template <typename Lanes, int kN>
__attribute__((always_inline)) inline void XorManyBlocks(uint8_t* data, const uint32_t input[16]) {
  // start[w] holds input word w in every lane. Lane l of the counter word then gets counter + l,
  // wrapping modulo 2^32 like the scalar counter, so the lanes are blocks counter .. counter + kN
  // - 1.
  Lanes start[16];
  for (int w = 0; w < 16; ++w) start[w] = Lanes{} + input[w];
  for (int l = 0; l < kN; ++l) start[12][l] += static_cast<uint32_t>(l);
  Lanes x[16];
  // start is kept unchanged because the feed-forward adds it back after the rounds.
  for (int w = 0; w < 16; ++w) x[w] = start[w];
  for (int round = 0; round < 10; ++round) {
    VELMORA_LANE_QUARTER(0, 4, 8, 12);
    VELMORA_LANE_QUARTER(1, 5, 9, 13);
    VELMORA_LANE_QUARTER(2, 6, 10, 14);
    VELMORA_LANE_QUARTER(3, 7, 11, 15);
    VELMORA_LANE_QUARTER(0, 5, 10, 15);
    VELMORA_LANE_QUARTER(1, 6, 11, 12);
    VELMORA_LANE_QUARTER(2, 7, 8, 13);
    VELMORA_LANE_QUARTER(3, 4, 9, 14);
  }
  // Copying each summed vector out gives words[w][l] = word w of block l, which transposes the
  // lanes. The loop below XORs block l's 16 words into the l-th 64-byte slice of data, so data
  // must hold kN * 64 bytes.
  uint32_t words[16][kN];
  for (int w = 0; w < 16; ++w) {
    const Lanes sum = x[w] + start[w];
    std::memcpy(words[w], &sum, sizeof(sum));
  }
  for (int l = 0; l < kN; ++l) {
    uint8_t* block = data + l * kChaCha20BlockSize;
    for (int w = 0; w < 16; ++w) {
      StoreLe32(block + 4 * w, LoadLe32(block + 4 * w) ^ words[w][l]);
    }
  }
  WipeBytes(words, sizeof(words));
  WipeBytes(x, sizeof(x));
}

// Eight blocks at a time in the compiler's generic vectors: any processor.
void XorGroupsPortable(uint8_t* data, uint64_t groups, uint32_t state[16]) {
  // Each group is 512 bytes. state[12] advances by 8 per group, so on return it names the block
  // after the last one done.
  for (; groups > 0; --groups, data += 8 * kChaCha20BlockSize, state[12] += 8) {
    XorManyBlocks<Lanes8, 8>(data, state);
  }
}

// Quarter round over whichever vector type the passed add, xor and rotate macros use;
// VELMORA_VEC_DOUBLE_ROUND applies it to the columns, then the diagonals.
#define VELMORA_VEC_QUARTER(add, xor_, rot16, rot12, rot8, rot7, a, b, c, d) \
  x[a] = add(x[a], x[b]);                                                    \
  x[d] = rot16(xor_(x[d], x[a]));                                            \
  x[c] = add(x[c], x[d]);                                                    \
  x[b] = rot12(xor_(x[b], x[c]));                                            \
  x[a] = add(x[a], x[b]);                                                    \
  x[d] = rot8(xor_(x[d], x[a]));                                             \
  x[c] = add(x[c], x[d]);                                                    \
  x[b] = rot7(xor_(x[b], x[c]))

#define VELMORA_VEC_DOUBLE_ROUND(Q) \
  Q(0, 4, 8, 12);                   \
  Q(1, 5, 9, 13);                   \
  Q(2, 6, 10, 14);                  \
  Q(3, 7, 11, 15);                  \
  Q(0, 5, 10, 15);                  \
  Q(1, 6, 11, 12);                  \
  Q(2, 7, 8, 13);                   \
  Q(3, 4, 9, 14)

// Eight blocks in 256-bit vectors, one vector per state word; the words are
// transposed back into blocks with unpacks and lane permutes.
__attribute__((target("avx2"))) void XorGroupsAvx2(uint8_t* data, uint64_t groups,
                                                   uint32_t state[16]) {
  // Byte shuffles inside each 32-bit word that rotate it left by 16 (r16 swaps the byte pairs) and
  // by 8 (r8 moves each byte up one place and the top byte to the bottom). Each is one shuffle
  // instead of two shifts and an or.
  const __m256i r16 = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3,
                                       0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m256i r8 = _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1,
                                      2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14);
  // Added to the counter word so that lane l computes block counter + l.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (; groups > 0; --groups, data += 8 * kChaCha20BlockSize, state[12] += 8) {
    __m256i x[16];
    for (int w = 0; w < 16; ++w) x[w] = _mm256_set1_epi32(static_cast<int>(state[w]));
    x[12] = _mm256_add_epi32(x[12], lanes);
    // The rounds overwrite x[12], and the feed-forward must add counter + l per lane, not the
    // broadcast state[12], so the counters are saved here.
    const __m256i counters = x[12];
#define ADD(a, b) _mm256_add_epi32(a, b)
#define XOR(a, b) _mm256_xor_si256(a, b)
#define R16(v) _mm256_shuffle_epi8(v, r16)
#define R12(v) _mm256_or_si256(_mm256_slli_epi32(v, 12), _mm256_srli_epi32(v, 20))
#define R8(v) _mm256_shuffle_epi8(v, r8)
#define R7(v) _mm256_or_si256(_mm256_slli_epi32(v, 7), _mm256_srli_epi32(v, 25))
#define Q(a, b, c, d) VELMORA_VEC_QUARTER(ADD, XOR, R16, R12, R8, R7, a, b, c, d)
    for (int round = 0; round < 10; ++round) {
      VELMORA_VEC_DOUBLE_ROUND(Q);
    }
#undef Q
#undef R7
#undef R8
#undef R12
#undef R16
#undef XOR
#undef ADD
    for (int w = 0; w < 16; ++w) {
      x[w] = _mm256_add_epi32(x[w],
                              w == 12 ? counters : _mm256_set1_epi32(static_cast<int>(state[w])));
    }
    // Words 0-7 and 8-15 of the eight blocks: an 8 x 8 transpose each.
    for (int half = 0; half < 2; ++half) {
      // For half 0, v is words 0-7 with lane l = block l. The unpacks work inside each 128-bit
      // lane. Afterwards u[b] holds words 0-3 of block b in its low lane and of block b+4 in its
      // high lane, and u[b+4] the same for words 4-7.
      const __m256i* v = x + 8 * half;
      __m256i t[8], u[8];
      for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi32(v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi32(v[2 * i], v[2 * i + 1]);
      }
      for (int i = 0; i < 2; ++i) {
        u[4 * i + 0] = _mm256_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm256_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm256_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm256_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
      }
      for (int b = 0; b < 4; ++b) {
        // permute2x128 with 0x20 joins the low lanes of u[b] and u[b+4], giving words 0-7 of block
        // b (8-15 when half is 1). 0x31 joins the high lanes, for block b+4. Each result is XORed
        // into the 32 bytes at offset 32 * half of that block with unaligned loads and stores.
        auto* lo = reinterpret_cast<__m256i*>(data + b * kChaCha20BlockSize + 32 * half);
        auto* hi = reinterpret_cast<__m256i*>(data + (b + 4) * kChaCha20BlockSize + 32 * half);
        _mm256_storeu_si256(lo, _mm256_xor_si256(_mm256_loadu_si256(lo),
                                                 _mm256_permute2x128_si256(u[b], u[b + 4], 0x20)));
        _mm256_storeu_si256(hi, _mm256_xor_si256(_mm256_loadu_si256(hi),
                                                 _mm256_permute2x128_si256(u[b], u[b + 4], 0x31)));
      }
    }
  }
}

// Sixteen blocks in 512-bit vectors: as above, then whole 128-bit lanes
// regrouped so that each vector holds one block. Only the first `bytes` bytes
// of the group are read and written (masked), so a short tail needs no
// padded copy. (Rotations are written as shifts, which the compiler turns
// into single rotates; its rotate intrinsic trips a false uninitialised-value
// warning.)
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void XorGroupAvx512(
    uint8_t* data, uint64_t bytes, const uint32_t state[16]) {
  // Lane offsets for blocks counter + 0 .. counter + 15, wrapping modulo 2^32.
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  {
    __m512i x[16];
    for (int w = 0; w < 16; ++w) x[w] = _mm512_set1_epi32(static_cast<int>(state[w]));
    x[12] = _mm512_add_epi32(x[12], lanes);
    // Saved for the feed-forward, as in the AVX2 routine.
    const __m512i counters = x[12];
#define ADD(a, b) _mm512_add_epi32(a, b)
#define XOR(a, b) _mm512_xor_si512(a, b)
// All four rotations are shift pairs here, including 16 and 8, unlike the AVX2 byte shuffles.
#define R16(v) _mm512_or_si512(_mm512_slli_epi32(v, 16), _mm512_srli_epi32(v, 16))
#define R12(v) _mm512_or_si512(_mm512_slli_epi32(v, 12), _mm512_srli_epi32(v, 20))
#define R8(v) _mm512_or_si512(_mm512_slli_epi32(v, 8), _mm512_srli_epi32(v, 24))
#define R7(v) _mm512_or_si512(_mm512_slli_epi32(v, 7), _mm512_srli_epi32(v, 25))
#define Q(a, b, c, d) VELMORA_VEC_QUARTER(ADD, XOR, R16, R12, R8, R7, a, b, c, d)
    for (int round = 0; round < 10; ++round) {
      VELMORA_VEC_DOUBLE_ROUND(Q);
    }
#undef Q
#undef R7
#undef R8
#undef R12
#undef R16
#undef XOR
#undef ADD
    for (int w = 0; w < 16; ++w) {
      x[w] = _mm512_add_epi32(x[w],
                              w == 12 ? counters : _mm512_set1_epi32(static_cast<int>(state[w])));
    }
    // u[g][j]: words 4g..4g+3 of blocks j, j+4, j+8, j+12 (one per 128-bit lane).
    __m512i u[4][4];
    for (int g = 0; g < 4; ++g) {
      const __m512i* v = x + 4 * g;
      const __m512i t0 = _mm512_unpacklo_epi32(v[0], v[1]);
      const __m512i t1 = _mm512_unpackhi_epi32(v[0], v[1]);
      const __m512i t2 = _mm512_unpacklo_epi32(v[2], v[3]);
      const __m512i t3 = _mm512_unpackhi_epi32(v[2], v[3]);
      u[g][0] = _mm512_unpacklo_epi64(t0, t2);
      u[g][1] = _mm512_unpackhi_epi64(t0, t2);
      u[g][2] = _mm512_unpacklo_epi64(t1, t3);
      u[g][3] = _mm512_unpackhi_epi64(t1, t3);
    }
    for (int j = 0; j < 4; ++j) {
      // shuffle_i32x4 with 0x88 takes 128-bit lanes 0 and 2 of each operand, and 0xdd takes lanes
      // 1 and 3. a holds words 0-7 of blocks j and j+8, b the same for blocks j+4 and j+12, and c
      // and d words 8-15 of those. Shuffling again makes blocks[k] the whole of block j + 4k.
      const __m512i a = _mm512_shuffle_i32x4(u[0][j], u[1][j], 0x88);
      const __m512i b = _mm512_shuffle_i32x4(u[0][j], u[1][j], 0xdd);
      const __m512i c = _mm512_shuffle_i32x4(u[2][j], u[3][j], 0x88);
      const __m512i d = _mm512_shuffle_i32x4(u[2][j], u[3][j], 0xdd);
      const __m512i blocks[4] = {_mm512_shuffle_i32x4(a, c, 0x88), _mm512_shuffle_i32x4(b, d, 0x88),
                                 _mm512_shuffle_i32x4(a, c, 0xdd),
                                 _mm512_shuffle_i32x4(b, d, 0xdd)};
      for (int k = 0; k < 4; ++k) {
        // Block j + 4k sits 64 * (j + 4k) bytes into the group, so the stores visit blocks in the
        // order 0, 4, 8, 12, 1, 5, ...
        const uint64_t offset = static_cast<uint64_t>(j + 4 * k) * kChaCha20BlockSize;
        uint8_t* block = data + offset;
        // Blocks wholly inside bytes are XORed directly, and blocks wholly past it are skipped. A
        // cut block gets a mask of bytes - offset low bits (1 to 63, so the shift stays below 64).
        // Example: bytes = 1000 XORs blocks 0-14 fully and block 15 (offset 960) in its first 40
        // bytes, with no access past byte 1000.
        if (bytes >= offset + kChaCha20BlockSize) {
          _mm512_storeu_si512(block, _mm512_xor_si512(_mm512_loadu_si512(block), blocks[k]));
        } else if (bytes > offset) {
          const __mmask64 mask = (1ULL << (bytes - offset)) - 1;
          _mm512_mask_storeu_epi8(
              block, mask, _mm512_xor_si512(_mm512_maskz_loadu_epi8(mask, block), blocks[k]));
        }
      }
    }
  }
}

__attribute__((target("avx512f,avx512bw"))) void XorGroupsAvx512(uint8_t* data, uint64_t groups,
                                                                 uint32_t state[16]) {
  // Full 1024-byte groups only; the counter advances by 16 per group.
  for (; groups > 0; --groups, data += 16 * kChaCha20BlockSize, state[12] += 16) {
    XorGroupAvx512(data, 16 * kChaCha20BlockSize, state);
  }
}

__attribute__((target("avx512f,avx512bw"))) void XorTailAvx512(uint8_t* data, uint64_t bytes,
                                                               uint32_t state[16]) {
  // Used only for a last partial group; state[12] is not advanced, as the caller stops after it.
  XorGroupAvx512(data, bytes, state);
}

// run XORs a count of whole groups and advances state[12]; the caller sizes groups from blocks.
struct GroupXor {
  void (*run)(uint8_t* data, uint64_t groups, uint32_t state[16]);
  // Blocks per group: 16 on the AVX-512 paths, 8 otherwise.
  uint64_t blocks;
  // The first bytes of one more group, else null (then a padded copy).
  void (*tail)(uint8_t* data, uint64_t bytes, uint32_t state[16]);
};

// Both AVX-512 values share the 512-bit routine, and kPortable falls through to the generic-vector
// routine. Only the AVX-512 entry has a masked tail.
GroupXor GroupXorFor(VectorPath path) {
  switch (path) {
    case VectorPath::kAvx512:
    case VectorPath::kAvx512Ifma:
      return {XorGroupsAvx512, 16, XorTailAvx512};
    case VectorPath::kAvx2:
      return {XorGroupsAvx2, 8, nullptr};
    case VectorPath::kPortable:
      break;
  }
  return {XorGroupsPortable, 8, nullptr};
}

}  // namespace

// Works in place and does not add the input back; callers keep a copy for that, as XorOneBlock
// does.
void chacha20Block(uint32_t x[16]) {
  for (int round = 0; round < 10; ++round) {
    VELMORA_QUARTER(x, 0, 4, 8, 12);
    VELMORA_QUARTER(x, 1, 5, 9, 13);
    VELMORA_QUARTER(x, 2, 6, 10, 14);
    VELMORA_QUARTER(x, 3, 7, 11, 15);
    VELMORA_QUARTER(x, 0, 5, 10, 15);
    VELMORA_QUARTER(x, 1, 6, 11, 12);
    VELMORA_QUARTER(x, 2, 7, 8, 13);
    VELMORA_QUARTER(x, 3, 4, 9, 14);
  }
}

void chacha20Xor(uint8_t* data, uint64_t length, const uint8_t key[kChaCha20KeySize],
                 const uint8_t nonce[kChaCha20NonceSize], uint32_t counter) {
  // Uses whichever path bestVectorPath returns.
  chacha20Xor(data, length, key, nonce, counter, bestVectorPath());
}

void chacha20Xor(uint8_t* data, uint64_t length, const uint8_t key[kChaCha20KeySize],
                 const uint8_t nonce[kChaCha20NonceSize], uint32_t counter, VectorPath path) {
  uint32_t state[16];
  InitState(state, key, nonce, counter);
  const GroupXor group = GroupXorFor(path);
  // Example on AVX2: length 1000 gives group_size 512 and groups = 1, leaving 488 bytes for the
  // tail steps.
  const uint64_t group_size = group.blocks * kChaCha20BlockSize;
  const uint64_t groups = length / group_size;
  if (groups > 0) {
    group.run(data, groups, state);
    data += groups * group_size;
    length -= groups * group_size;
  }
  // A remainder of more than two blocks costs one more group; two blocks or fewer go to the
  // single-block loop. With a masked tail, only length bytes are read and written, with no copy.
  if (length > 2 * kChaCha20BlockSize && group.tail != nullptr) {
    group.tail(data, length, state);
    length = 0;
  } else if (length > 2 * kChaCha20BlockSize) {
    // A long tail costs less as one more group over a padded copy.
    alignas(64) uint8_t tail[16 * kChaCha20BlockSize];
    // Here length < group_size <= 1024, so the buffer holds the tail. run XORs a full group over
    // it, and only the first length bytes are copied back. In the 1000-byte AVX2 example, the 488
    // bytes become one 512-byte group.
    std::memcpy(tail, data, static_cast<size_t>(length));
    group.run(tail, 1, state);
    std::memcpy(data, tail, static_cast<size_t>(length));
    WipeBytes(tail, sizeof(tail));
    length = 0;
  }
  // At most 128 bytes remain: full blocks, then one short block that uses the first bytes of its
  // keystream. Example: 100 bytes are a 64-byte block and a 36-byte one.
  while (length > 0) {
    const size_t n = length < kChaCha20BlockSize ? static_cast<size_t>(length) : kChaCha20BlockSize;
    XorOneBlock(data, n, state);
    ++state[12];
    data += n;
    length -= n;
  }
  // The state holds the key words and the counter, cleared before return.
  WipeBytes(state, sizeof(state));
}

}  // namespace quorvane
