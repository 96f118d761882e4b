/*
 * Implements streaming SHA-256, HMAC-SHA256 and PBKDF2-HMAC-SHA256. A context buffers partial
 * input and passes each whole 64-byte block to CompressWords, which uses either the processor's
 * SHA instructions or a portable routine, picked once per process. HMAC first turns the key into
 * two chaining states, inner and outer, so each later message only costs the compressions for its
 * own bytes. PBKDF2 keeps those states for all its iterations, and each iteration then costs
 * exactly two compressions. Temporary buffers that held message or key material are cleared with
 * WipeBytes before return.
 */
#include "core/cipher/sha256.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "core/cipher/crypto_bytes.h"

namespace quorvane {
namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rotr(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

}  // namespace

// The compression over a block given as sixteen big-endian words.
void sha256_detail::CompressWordsPortable(uint32_t state[8], const uint32_t block[16]) {
  // The message schedule: the first sixteen words come straight from the block, and each later
  // word mixes four earlier ones, so w[i] depends on w[i-16], w[i-15], w[i-7] and w[i-2].
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = block[i];
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  // Each of the 64 rounds adds its own constant kRound[i] and schedule word w[i], then shifts the
  // eight working words along by one.
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
    const uint32_t ch = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + ch + kRound[i] + w[i];
    const uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
    const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + maj;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // This feed-forward adds the block's result onto the incoming chain, so the state carries every
  // block compressed so far.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
  // The schedule is derived from the block, which may hold key material, so it is cleared before
  // return.
  WipeBytes(w, sizeof(w));
}

namespace {

using sha256_detail::CompressWordsPortable;

// The same with the processor's SHA instructions: the message schedule with
// SHA256MSG1/MSG2, two rounds per SHA256RNDS2.
__attribute__((target("sha,sse4.1"))) void CompressWordsShaNi(uint32_t state[8],
                                                              const uint32_t block[16]) {
  // SHA256RNDS2 takes the eight words as two registers, ABEF and CDGH, so the A..H array is
  // repacked here and unpacked the same way after the rounds.
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  tmp = _mm_shuffle_epi32(tmp, 0xB1);                // CDAB
  state1 = _mm_shuffle_epi32(state1, 0x1B);          // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);       // CDGH
  const __m128i abef = state0;
  const __m128i cdgh = state1;
  __m128i m[4];
  // Each pass covers four schedule words and four rounds. The words arrive already as host-order
  // integers, so no byte swap is done. From q = 4 on, the ring m holds the previous sixteen words,
  // and MSG1, the alignr term (words 4q-7 .. 4q-4) and MSG2 derive the next four.
  for (int q = 0; q < 16; ++q) {
    __m128i w;
    if (q < 4) {
      w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 4 * q));
    } else {
      const __m128i a = m[q % 4];        // words 4q-16 .. 4q-13
      const __m128i b = m[(q + 1) % 4];  // words 4q-12 .. 4q-9
      const __m128i c = m[(q + 2) % 4];  // words 4q-8 .. 4q-5
      const __m128i d = m[(q + 3) % 4];  // words 4q-4 .. 4q-1
      w = _mm_add_epi32(_mm_sha256msg1_epu32(a, b), _mm_alignr_epi8(d, c, 4));
      w = _mm_sha256msg2_epu32(w, d);
    }
    m[q % 4] = w;
    __m128i msg =
        _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * q)));
    // RNDS2 uses only the low two lanes of msg; shuffle 0x0E moves the upper two lanes down for
    // the second pair of rounds.
    state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
    msg = _mm_shuffle_epi32(msg, 0x0E);
    state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
  }
  state0 = _mm_add_epi32(state0, abef);
  state1 = _mm_add_epi32(state1, cdgh);
  tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

// CPUID leaf 7 subleaf 0 reports SHA in EBX bit 29, and leaf 1 reports SSE4.1 in ECX bit 19. The
// target attribute of CompressWordsShaNi needs both. A zero from either query means the leaf is
// unsupported, so the answer is false.
bool HasShaInstructions() {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  const bool sha = (b & (1u << 29)) != 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const bool sse41 = (c & (1u << 19)) != 0;
  return sha && sse41;
}

using CompressFunction = void (*)(uint32_t[8], const uint32_t[16]);

// The function-local static runs the CPUID check once, with thread-safe initialisation, and every
// later call reuses its answer.
CompressFunction ChosenCompress() {
  static const CompressFunction chosen =
      HasShaInstructions() ? CompressWordsShaNi : CompressWordsPortable;
  return chosen;
}

void CompressWords(uint32_t state[8], const uint32_t block[16]) { ChosenCompress()(state, block); }

}  // namespace

// Returns false without touching state when the instructions are absent, so a caller can probe
// with zero buffers.
bool sha256_detail::CompressWordsAccelerated(uint32_t state[8], const uint32_t block[16]) {
  if (!HasShaInstructions()) return false;
  CompressWordsShaNi(state, block);
  return true;
}

namespace {

// The chaining words after the padded key block of HMAC (key XOR pad).
void PadState(const uint8_t key_block[kSha256BlockSize], uint8_t pad, uint32_t state[8]) {
  // Compresses key XOR pad as the first block of a fresh hash. Later HMACs then resume from this
  // state with 64 bytes already counted, and never rehash the key.
  Sha256Context ctx;
  sha256Init(&ctx);
  uint8_t block[kSha256BlockSize];
  for (int i = 0; i < kSha256BlockSize; ++i) block[i] = key_block[i] ^ pad;
  sha256Compress(&ctx, block);
  std::memcpy(state, ctx.state, sizeof(ctx.state));
  WipeBytes(block, sizeof(block));
  WipeBytes(&ctx, sizeof(ctx));
}

// The 64-byte HMAC key block: the key zero-padded, or its digest when longer.
void KeyBlock(const uint8_t* key, uint64_t length, uint8_t block[kSha256BlockSize]) {
  // Worked cases: a 65-byte key becomes its 32-byte digest followed by 32 zeros; a 64-byte key is
  // copied as it is; an empty key gives 64 zero bytes.
  std::memset(block, 0, kSha256BlockSize);
  if (length > kSha256BlockSize) {
    Sha256Context ctx;
    sha256Init(&ctx);
    sha256Update(&ctx, key, length);
    sha256Final(&ctx, block);
    WipeBytes(&ctx, sizeof(ctx));
  } else if (length > 0) {
    std::memcpy(block, key, static_cast<size_t>(length));
  }
}

struct HmacKey {
  uint32_t inner[8];
  uint32_t outer[8];
};

void PrepareHmac(const uint8_t* key, uint64_t length, HmacKey* hmac) {
  uint8_t block[kSha256BlockSize];
  KeyBlock(key, length, block);
  PadState(block, 0x36, hmac->inner);
  PadState(block, 0x5c, hmac->outer);
  WipeBytes(block, sizeof(block));
}

// HMAC of a message of any length, digest returned as eight words.
void HmacWords(const HmacKey& hmac, const uint8_t* a, uint64_t a_length, const uint8_t* b,
               uint64_t b_length, uint32_t out[8]) {
  // The inner hash resumes from the inner state. compressed_bytes is set to 64 so that the final
  // length field also counts the key block. a and b are hashed as one concatenated message; PBKDF2
  // passes the salt and then the counter.
  Sha256Context ctx;
  std::memcpy(ctx.state, hmac.inner, sizeof(ctx.state));
  ctx.compressed_bytes = kSha256BlockSize;
  ctx.buffered_bytes = 0;
  sha256Update(&ctx, a, a_length);
  sha256Update(&ctx, b, b_length);
  uint8_t inner[kSha256DigestSize];
  sha256Final(&ctx, inner);
  // The outer hash's key block is already folded into hmac.outer, so what remains is the 32-byte
  // inner digest. It fits one padded block: 0x80 in word 8 and a length of (64 + 32) * 8 = 768
  // bits in word 15.
  uint32_t block[16] = {};
  for (int i = 0; i < 8; ++i) block[i] = LoadBe32(inner + 4 * i);
  block[8] = 0x80000000u;
  block[15] = (kSha256BlockSize + kSha256DigestSize) * 8;
  std::memcpy(out, hmac.outer, 8 * sizeof(uint32_t));
  CompressWords(out, block);
  WipeBytes(&ctx, sizeof(ctx));
  WipeBytes(inner, sizeof(inner));
  WipeBytes(block, sizeof(block));
}

// HMAC of one previous 32-byte value, kept in words: two compressions.
inline void HmacOfDigest(const HmacKey& hmac, uint32_t value[8], CompressFunction compress) {
  uint32_t block[16];
  for (int i = 0; i < 8; ++i) block[i] = value[i];
  block[8] = 0x80000000u;
  for (int i = 9; i < 15; ++i) block[i] = 0;
  block[15] = (kSha256BlockSize + kSha256DigestSize) * 8;
  uint32_t inner[8];
  std::memcpy(inner, hmac.inner, sizeof(inner));
  compress(inner, block);
  for (int i = 0; i < 8; ++i) block[i] = inner[i];
  std::memcpy(value, hmac.outer, sizeof(inner));
  compress(value, block);
}

}  // namespace

void sha256Init(Sha256Context* context) {
  std::memcpy(context->state, kInitial, sizeof(kInitial));
  std::memset(context->buffer, 0, sizeof(context->buffer));
  context->compressed_bytes = 0;
  context->buffered_bytes = 0;
}

// compressed_bytes is not advanced here. sha256Update adds each block itself, and sha256Final
// reads the count before padding, so a block compressed there is never counted.
void sha256Compress(Sha256Context* context, const uint8_t block[kSha256BlockSize]) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = LoadBe32(block + 4 * i);
  CompressWords(context->state, words);
  WipeBytes(words, sizeof(words));
}

void sha256Update(Sha256Context* context, const uint8_t* data, uint64_t length) {
  if (length == 0) return;
  // A partly filled buffer is topped up first. If the input still does not fill it, the function
  // returns, and the bytes wait for the next call.
  if (context->buffered_bytes > 0) {
    const uint64_t room = kSha256BlockSize - context->buffered_bytes;
    const uint64_t take = length < room ? length : room;
    std::memcpy(context->buffer + context->buffered_bytes, data, static_cast<size_t>(take));
    context->buffered_bytes += static_cast<uint32_t>(take);
    data += take;
    length -= take;
    if (context->buffered_bytes < kSha256BlockSize) return;
    sha256Compress(context, context->buffer);
    context->compressed_bytes += kSha256BlockSize;
    context->buffered_bytes = 0;
  }
  // Whole blocks are compressed straight from the caller's data without copying into the buffer.
  while (length >= kSha256BlockSize) {
    sha256Compress(context, data);
    context->compressed_bytes += kSha256BlockSize;
    data += kSha256BlockSize;
    length -= kSha256BlockSize;
  }
  // Fewer than 64 bytes remain here, so the buffer is always short of full between calls.
  if (length > 0) {
    std::memcpy(context->buffer, data, static_cast<size_t>(length));
    context->buffered_bytes = static_cast<uint32_t>(length);
  }
}

void sha256StoreDigest(const Sha256Context* context, uint8_t digest[kSha256DigestSize]) {
  for (int i = 0; i < 8; ++i) StoreBe32(digest + 4 * i, context->state[i]);
}

void sha256Final(Sha256Context* context, uint8_t digest[kSha256DigestSize]) {
  // The bit count is taken before padding. Worked cases: with 55 bytes buffered, 0x80 goes at byte
  // 55 and n becomes 56, so the length fits in the same block. With 56 buffered, n becomes 57,
  // which is greater than 56, so an extra zero-filled block is compressed first.
  const uint64_t bits = (context->compressed_bytes + context->buffered_bytes) * 8;
  uint32_t n = context->buffered_bytes;
  context->buffer[n++] = 0x80;
  if (n > kSha256BlockSize - 8) {
    std::memset(context->buffer + n, 0, kSha256BlockSize - n);
    sha256Compress(context, context->buffer);
    n = 0;
  }
  std::memset(context->buffer + n, 0, kSha256BlockSize - 8 - n);
  // The bit count is stored as a 64-bit big-endian value in the last eight bytes of the block.
  StoreBe32(context->buffer + 56, static_cast<uint32_t>(bits >> 32));
  StoreBe32(context->buffer + 60, static_cast<uint32_t>(bits));
  sha256Compress(context, context->buffer);
  sha256StoreDigest(context, digest);
}

void hmacSha256(const uint8_t* key, uint64_t key_length, const uint8_t* message,
                uint64_t message_length, uint8_t mac[kSha256DigestSize]) {
  HmacKey hmac;
  PrepareHmac(key, key_length, &hmac);
  uint32_t words[8];
  HmacWords(hmac, message, message_length, nullptr, 0, words);
  for (int i = 0; i < 8; ++i) StoreBe32(mac + 4 * i, words[i]);
  WipeBytes(&hmac, sizeof(hmac));
  WipeBytes(words, sizeof(words));
}

void pbkdf2HmacSha256(const uint8_t* password, uint64_t password_length, const uint8_t* salt,
                      uint64_t salt_length, uint64_t iterations, uint8_t* output,
                      uint64_t output_length) {
  HmacKey hmac;
  PrepareHmac(password, password_length, &hmac);
  // Output block i, numbered from 1, is the XOR of U1..Uc, where U1 = HMAC(salt || big-endian i)
  // and each later U is the HMAC of the one before. The last block is cut short: for 40 output
  // bytes, block 1 gives 32 bytes and block 2 gives 8.
  for (uint32_t index = 1; output_length > 0; ++index) {
    uint8_t counter[4];
    StoreBe32(counter, index);
    uint32_t value[8];
    uint32_t sum[8];
    HmacWords(hmac, salt, salt_length, counter, sizeof(counter), value);
    std::memcpy(sum, value, sizeof(sum));
    const CompressFunction compress = ChosenCompress();
    // With zero or one iterations, this loop does not run and the block is U1 alone.
    for (uint64_t i = 1; i < iterations; ++i) {
      HmacOfDigest(hmac, value, compress);
      for (int w = 0; w < 8; ++w) sum[w] ^= value[w];
    }
    uint8_t block[kSha256DigestSize];
    for (int w = 0; w < 8; ++w) StoreBe32(block + 4 * w, sum[w]);
    const uint64_t take = output_length < kSha256DigestSize ? output_length : kSha256DigestSize;
    std::memcpy(output, block, static_cast<size_t>(take));
    output += take;
    output_length -= take;
    WipeBytes(block, sizeof(block));
    WipeBytes(value, sizeof(value));
    WipeBytes(sum, sizeof(sum));
  }
  WipeBytes(&hmac, sizeof(hmac));
}

}  // namespace quorvane
