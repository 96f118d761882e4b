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

const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8_t kNonce[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

void OpenSslChaCha(EVP_CIPHER_CTX* ctx, uint8_t* data, int n, const uint8_t* key,
                   const uint8_t* nonce, uint32_t counter) {
  uint8_t iv[16];
  quorvane::StoreLe32(iv, counter);
  std::memcpy(iv + 4, nonce, 12);
  int out = 0;
  EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key, iv);
  EVP_EncryptUpdate(ctx, data, &out, data, n);
}

void OpenSslPoly(EVP_MAC* mac, const uint8_t* msg, size_t n, const uint8_t* key, uint8_t* tag) {
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  size_t len = 0;
  EVP_MAC_init(ctx, key, 32, nullptr);
  EVP_MAC_update(ctx, msg, n);
  EVP_MAC_final(ctx, tag, &len, 16);
  EVP_MAC_CTX_free(ctx);
}

void ChaChaVelmora(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    quorvane::chacha20Xor(data.data(), data.size(), kKey, kNonce, 1);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ChaChaOpenSsl(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0x5a);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    OpenSslChaCha(ctx, data.data(), static_cast<int>(data.size()), kKey, kNonce, 1);
    benchmark::DoNotOptimize(data.data());
  }
  EVP_CIPHER_CTX_free(ctx);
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
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
  uint8_t tag[16];
  for (auto _ : state) {
    OpenSslPoly(mac, data.data(), data.size(), kKey, tag);
    benchmark::DoNotOptimize(tag);
  }
  EVP_MAC_free(mac);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Pbkdf2Velmora(benchmark::State& state) {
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
  std::memcpy(cipher.key, kKey, 32);
  cipher.flags = quorvane::kCipherKeyDerived;
  cipher.page_size = size;
  std::vector<uint8_t> clear(static_cast<size_t>(size), 0x33), stored(clear.size());
  for (auto _ : state) {
    quorvane::pageCipherEncodePage(cipher, clear.data(), 5, stored.data());
    if (!quorvane::pageCipherDecodePage(cipher, stored.data(), 5)) state.SkipWithError("tag");
    benchmark::DoNotOptimize(stored.data());
  }
}

void PageOpenSsl(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
  std::vector<uint8_t> clear(static_cast<size_t>(size), 0x33), stored(clear.size());
  uint8_t nonce[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  for (auto _ : state) {
    // Encode.
    std::memcpy(stored.data(), clear.data(), clear.size());
    ++nonce[0];
    std::memcpy(stored.data() + size - 32, nonce, 16);
    const uint32_t c = quorvane::LoadLe32(nonce + 12) ^ 5u;
    uint8_t block[64] = {};
    OpenSslChaCha(ctx, block, 64, kKey, nonce, c);
    OpenSslChaCha(ctx, stored.data(), size - 32, block + 32, nonce, c + 1);
    OpenSslPoly(mac, stored.data(), static_cast<size_t>(size - 16), block,
                stored.data() + size - 16);
    // Decode.
    uint8_t block2[64] = {};
    OpenSslChaCha(ctx, block2, 64, kKey, stored.data() + size - 32, c);
    uint8_t tag[16];
    OpenSslPoly(mac, stored.data(), static_cast<size_t>(size - 16), block2, tag);
    if (!quorvane::ConstantTimeEqual(tag, stored.data() + size - 16, 16)) {
      state.SkipWithError("tag");
    }
    OpenSslChaCha(ctx, stored.data(), size - 32, block2 + 32, stored.data() + size - 32, c + 1);
    benchmark::DoNotOptimize(stored.data());
  }
  EVP_MAC_free(mac);
  EVP_CIPHER_CTX_free(ctx);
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

BENCHMARK_MAIN();
