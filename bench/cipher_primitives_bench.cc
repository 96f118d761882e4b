// Our ChaCha20, Poly1305, PBKDF2 and page transform against OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "core/cipher/chacha20.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/poly1305.h"
#include "core/cipher/sha256.h"

namespace {

// Fixed key and nonce for both sides of each pair; the PBKDF2 runs also take the first 16 bytes of
// kKey as salt.
const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8_t kNonce[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// OpenSSL at its best, as its own speed test runs it: cipher and MAC
// contexts made once, only key and nonce set per use.
class OpenSslCoder {
 public:
  // Cipher and MAC contexts are made once; the cipher is bound to ChaCha20 here without key or IV,
  // so each use only supplies those.
  OpenSslCoder()
      : cipher_(EVP_CIPHER_CTX_new()),
        mac_(EVP_MAC_fetch(nullptr, "POLY1305", nullptr)),
        mac_ctx_(EVP_MAC_CTX_new(mac_)) {
    EVP_EncryptInit_ex(cipher_, EVP_chacha20(), nullptr, nullptr, nullptr);
  }
  ~OpenSslCoder() {
    EVP_MAC_CTX_free(mac_ctx_);
    EVP_MAC_free(mac_);
    EVP_CIPHER_CTX_free(cipher_);
  }
  // XORs n bytes in place with the keystream, so the same call encrypts and decrypts. OpenSSL's
  // ChaCha20 takes a 16-byte IV: the 32-bit block counter in little-endian order, then the 12-byte
  // nonce.
  void Xor(uint8_t* data, int n, const uint8_t* key, const uint8_t* nonce, uint32_t counter) {
    uint8_t iv[16];
    quorvane::StoreLe32(iv, counter);
    std::memcpy(iv + 4, nonce, 12);
    int out = 0;
    EVP_EncryptInit_ex(cipher_, nullptr, nullptr, key, iv);
    EVP_EncryptUpdate(cipher_, data, &out, data, n);
  }
  // Poly1305 tag of msg under a 32-byte one-time key, written as 16 bytes.
  void Tag(const uint8_t* msg, size_t n, const uint8_t* key, uint8_t* tag) {
    size_t len = 0;
    EVP_MAC_init(mac_ctx_, key, 32, nullptr);
    EVP_MAC_update(mac_ctx_, msg, n);
    EVP_MAC_final(mac_ctx_, tag, &len, 16);
  }

 private:
  EVP_CIPHER_CTX* cipher_;
  EVP_MAC* mac_;
  EVP_MAC_CTX* mac_ctx_;
};

void ChaChaVelmora(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    // Same key, nonce and counter every time, so the buffer flips between clear and ciphered text
    // while the work per pass stays the same.
    quorvane::chacha20Xor(data.data(), data.size(), kKey, kNonce, 1);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ChaChaOpenSsl(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  OpenSslCoder coder;
  for (auto _ : state) {
    coder.Xor(data.data(), static_cast<int>(data.size()), kKey, kNonce, 1);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void PolyVelmora(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  uint8_t tag[16];
  for (auto _ : state) {
    quorvane::poly1305Mac(data.data(), data.size(), kKey, tag);
    benchmark::DoNotOptimize(tag);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void PolyOpenSsl(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  OpenSslCoder coder;
  uint8_t tag[16];
  for (auto _ : state) {
    coder.Tag(data.data(), data.size(), kKey, tag);
    benchmark::DoNotOptimize(tag);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Pbkdf2Velmora(benchmark::State& state) {
  // Password "password" (8 bytes), 16-byte salt, iteration count from the argument and 32-byte
  // output, matching the OpenSSL call below.
  uint8_t out[32];
  for (auto _ : state) {
    quorvane::pbkdf2HmacSha256(reinterpret_cast<const uint8_t*>("password"), 8, kKey, 16,
                               static_cast<uint64_t>(state.range(0)), out, 32);
    benchmark::DoNotOptimize(out);
  }
}

void Pbkdf2OpenSsl(benchmark::State& state) {
  uint8_t out[32];
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC("password", 8, kKey, 16, static_cast<int>(state.range(0)), EVP_sha256(), 32,
                      out);
    benchmark::DoNotOptimize(out);
  }
}

// One page written and read back: our transform against the same format
// built from OpenSSL's primitives.
void PageVelmora(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  quorvane::PageCipher cipher;
  // The key is copied in directly and flagged kCipherKeyDerived, so no password step runs here.
  std::memcpy(cipher.key, kKey, 32);
  cipher.flags = quorvane::kCipherKeyDerived;
  cipher.page_size = size;
  std::vector<uint8_t> clear(static_cast<size_t>(size), 0x33), stored(clear.size());
  for (auto _ : state) {
    // Encodes page 5 into stored, then decodes it in place; a false result means the tag did not
    // match.
    quorvane::pageCipherEncodePage(cipher, clear.data(), 5, stored.data());
    if (!quorvane::pageCipherDecodePage(cipher, stored.data(), 5)) state.SkipWithError("tag");
    benchmark::DoNotOptimize(stored.data());
  }
}

void PageOpenSsl(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  OpenSslCoder coder;
  std::vector<uint8_t> clear(static_cast<size_t>(size), 0x33), stored(clear.size());
  // Rebuilds a page format by hand: the last 32 bytes hold a 16-byte nonce then a 16-byte tag. For
  // 4096 bytes the payload is 4064 bytes and the tag covers 4080, the same sizes the ChaCha20 and
  // Poly1305 runs measure.
  uint8_t nonce[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  for (auto _ : state) {
    // Encode.
    std::memcpy(stored.data(), clear.data(), clear.size());
    // A fresh nonce for each page written; its first byte wraps after 256 passes.
    ++nonce[0];
    std::memcpy(stored.data() + size - 32, nonce, 16);
    // The block counter is the nonce's last four bytes, read little-endian, XORed with page number
    // 5: bytes 03 04 05 06 give 0x06050403, and the XOR gives 0x06050406.
    const uint32_t c = quorvane::LoadLe32(nonce + 12) ^ 5u;
    uint8_t block[64] = {};
    // Encrypting a zero block yields 64 keystream bytes: the first 32 become the Poly1305 key, the
    // last 32 the ChaCha20 key for the payload at counter c + 1.
    coder.Xor(block, 64, kKey, nonce, c);
    coder.Xor(stored.data(), size - 32, block + 32, nonce, c + 1);
    // Tag over the ciphertext and the stored nonce, written into the last 16 bytes.
    coder.Tag(stored.data(), static_cast<size_t>(size - 16), block, stored.data() + size - 16);
    // Decode.
    uint8_t block2[64] = {};
    // Decoding derives the same two keys from the nonce read back out of the page; c is unchanged
    // because that nonce is the one just stored.
    coder.Xor(block2, 64, kKey, stored.data() + size - 32, c);
    uint8_t tag[16];
    coder.Tag(stored.data(), static_cast<size_t>(size - 16), block2, tag);
    if (!quorvane::ConstantTimeEqual(tag, stored.data() + size - 16, 16)) {
      state.SkipWithError("tag");
    }
    coder.Xor(stored.data(), size - 32, block2 + 32, stored.data() + size - 32, c + 1);
    benchmark::DoNotOptimize(stored.data());
  }
}

// OpenSSL's own ChaCha20-Poly1305 construction (RFC 8439 AEAD) sealing and
// opening the payload of a page, as `openssl speed -evp chacha20-poly1305`
// runs it: the nearest thing OpenSSL has to a page transform.
void PageOpenSslAead(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  // Seals the 4064-byte payload; the 16-byte tag goes in the page's last 16 bytes, and the nonce
  // is not stored in the page.
  const int payload = size - 32;
  EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(seal, EVP_chacha20_poly1305(), nullptr, kKey, nullptr);
  EVP_DecryptInit_ex(open, EVP_chacha20_poly1305(), nullptr, kKey, nullptr);
  std::vector<uint8_t> clear(static_cast<size_t>(size), 0x33), stored(clear.size());
  uint8_t nonce[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  for (auto _ : state) {
    ++nonce[0];
    int out = 0;
    EVP_EncryptInit_ex(seal, nullptr, nullptr, nullptr, nonce);
    EVP_EncryptUpdate(seal, stored.data(), &out, clear.data(), payload);
    EVP_EncryptFinal_ex(seal, stored.data() + out, &out);
    EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_AEAD_GET_TAG, 16, stored.data() + size - 16);
    EVP_DecryptInit_ex(open, nullptr, nullptr, nullptr, nonce);
    EVP_DecryptUpdate(open, stored.data(), &out, stored.data(), payload);
    // The expected tag must be set before DecryptFinal_ex, which returns 1 only when it matches.
    EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_AEAD_SET_TAG, 16, stored.data() + size - 16);
    if (EVP_DecryptFinal_ex(open, stored.data() + out, &out) != 1) state.SkipWithError("tag");
    benchmark::DoNotOptimize(stored.data());
  }
  EVP_CIPHER_CTX_free(open);
  EVP_CIPHER_CTX_free(seal);
}

}  // namespace

BENCHMARK(ChaChaVelmora)->Name("chacha20/velmora")->Arg(64)->Arg(4064)->Arg(65536);
BENCHMARK(ChaChaOpenSsl)->Name("chacha20/openssl")->Arg(64)->Arg(4064)->Arg(65536);
BENCHMARK(PolyVelmora)->Name("poly1305/velmora")->Arg(64)->Arg(4080)->Arg(65536);
BENCHMARK(PolyOpenSsl)->Name("poly1305/openssl")->Arg(64)->Arg(4080)->Arg(65536);
BENCHMARK(Pbkdf2Velmora)->Name("pbkdf2/velmora")->Arg(12345)->Unit(benchmark::kMillisecond);
BENCHMARK(Pbkdf2OpenSsl)->Name("pbkdf2/openssl")->Arg(12345)->Unit(benchmark::kMillisecond);
BENCHMARK(PageVelmora)->Name("page_encode_decode/velmora")->Arg(4096);
BENCHMARK(PageOpenSsl)->Name("page_encode_decode/openssl")->Arg(4096);
// PageVelmora runs again under a second name so each comparison has its own reference row.
BENCHMARK(PageVelmora)->Name("page_encode_decode_vs_aead/velmora")->Arg(4096);
BENCHMARK(PageOpenSslAead)->Name("page_encode_decode_vs_aead/openssl")->Arg(4096);

BENCHMARK_MAIN();
