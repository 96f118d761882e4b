#include "core/cipher/chacha20.h"

#include <cstring>

#include "core/cipher/crypto_bytes.h"

namespace quorvane {
namespace {

inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

#define VELMORA_QUARTER(x, a, b, c, d) \
  x[a] += x[b];                       \
  x[d] = Rotl(x[d] ^ x[a], 16);       \
  x[c] += x[d];                       \
  x[b] = Rotl(x[b] ^ x[c], 12);       \
  x[a] += x[b];                       \
  x[d] = Rotl(x[d] ^ x[a], 8);        \
  x[c] += x[d];                       \
  x[b] = Rotl(x[b] ^ x[c], 7)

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
  for (int i = 0; i < 16; ++i) StoreLe32(block + 4 * i, x[i] + input[i]);
  for (size_t i = 0; i < size; ++i) data[i] ^= block[i];
  WipeBytes(block, sizeof(block));
  WipeBytes(x, sizeof(x));
}

// One state word of 8 or 16 consecutive blocks.
typedef uint32_t Lanes8 __attribute__((vector_size(32)));
typedef uint32_t Lanes16 __attribute__((vector_size(64)));

#define VELMORA_ROTL_LANES(v, n) (((v) << (n)) | ((v) >> (32 - (n))))

#define VELMORA_LANE_QUARTER(a, b, c, d) \
  x[a] += x[b];                          \
  x[d] = VELMORA_ROTL_LANES(x[d] ^ x[a], 16); \
  x[c] += x[d];                          \
  x[b] = VELMORA_ROTL_LANES(x[b] ^ x[c], 12); \
  x[a] += x[b];                          \
  x[d] = VELMORA_ROTL_LANES(x[d] ^ x[a], 8);  \
  x[c] += x[d];                          \
  x[b] = VELMORA_ROTL_LANES(x[b] ^ x[c], 7)

// kN consecutive blocks at once, one vector per state word; inlined into
// functions compiled for the vector width.
template <typename Lanes, int kN>
__attribute__((always_inline)) inline void XorManyBlocks(uint8_t* data, const uint32_t input[16]) {
  Lanes start[16];
  for (int w = 0; w < 16; ++w) start[w] = Lanes{} + input[w];
  for (int l = 0; l < kN; ++l) start[12][l] += static_cast<uint32_t>(l);
  Lanes x[16];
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

// An AVX2 version picked at load time, except under ThreadSanitizer, whose
// runtime is not ready when load-time resolvers run.
#if defined(__SANITIZE_THREAD__)
#define VELMORA_AVX2_CLONES
#else
#define VELMORA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

VELMORA_AVX2_CLONES
void XorEightBlocks(uint8_t* data, const uint32_t input[16]) {
  XorManyBlocks<Lanes8, 8>(data, input);
}

// Sixteen blocks in 512-bit vectors where the processor has them.
__attribute__((target("avx512f")))
void XorSixteenBlocks(uint8_t* data, const uint32_t input[16]) {
  XorManyBlocks<Lanes16, 16>(data, input);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

}  // namespace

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
  uint32_t state[16];
  InitState(state, key, nonce, counter);
  constexpr uint64_t kWide = 8 * kChaCha20BlockSize;
  if (HasAvx512()) {
    while (length >= 2 * kWide) {
      XorSixteenBlocks(data, state);
      state[12] += 16;
      data += 2 * kWide;
      length -= 2 * kWide;
    }
  }
  while (length >= kWide) {
    XorEightBlocks(data, state);
    state[12] += 8;
    data += kWide;
    length -= kWide;
  }
  if (length > 2 * kChaCha20BlockSize) {
    // A long tail costs less as a wide pass over a padded copy.
    uint8_t tail[kWide] = {};
    std::memcpy(tail, data, static_cast<size_t>(length));
    XorEightBlocks(tail, state);
    std::memcpy(data, tail, static_cast<size_t>(length));
    WipeBytes(tail, sizeof(tail));
    length = 0;
  }
  while (length > 0) {
    const size_t n = length < kChaCha20BlockSize ? static_cast<size_t>(length) : kChaCha20BlockSize;
    XorOneBlock(data, n, state);
    ++state[12];
    data += n;
    length -= n;
  }
  WipeBytes(state, sizeof(state));
}

}  // namespace quorvane
