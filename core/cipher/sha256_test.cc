/*
 * Checks the SHA-256, HMAC and PBKDF2 routines against OpenSSL, the test oracle and published
 * vectors, and checks the two compression routines against each other. Inputs come from
 * oracle::RandomBytes. The chosen sizes sit at padding and block boundaries, where buffering and
 * length encoding change paths.
 */
#include "core/cipher/sha256.h"

#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/test_openssl_oracle.h"

namespace quorvane {
namespace {

// Reads pairs of hex digits; a trailing odd character is dropped.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Sha256Test, DigestsMatchOpenSslInPiecesOfEverySize) {
  // These lengths sit at the padding edges: 55 bytes still fit the length in one block, 56 forces
  // a second block, 63 to 65 straddle the block size, and 119 and 120 repeat this a block later.
  // Piece size 1 is skipped above 1000 bytes to save time. A piece of length + 1 feeds the whole
  // input in one update.
  for (size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 1000, 100000}) {
    const auto data = oracle::RandomBytes(length);
    uint8_t theirs[32];
    SHA256(data.data(), data.size(), theirs);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{64}, length + 1}) {
      if (piece == 1 && length > 1000) continue;
      Sha256Context ctx;
      sha256Init(&ctx);
      for (size_t at = 0; at < length; at += piece) {
        sha256Update(&ctx, data.data() + at, std::min(piece, length - at));
      }
      uint8_t ours[32];
      sha256Final(&ctx, ours);
      EXPECT_EQ(0, std::memcmp(ours, theirs, 32)) << length << "/" << piece;
    }
  }
}

TEST(Sha256Test, HmacMatchesOpenSslForShortAndLongKeys) {
  // 64 and 65 lie on either side of the point where the key is hashed instead of zero-padded; 0
  // covers the empty key.
  for (size_t key_length : {0, 1, 32, 64, 65, 200}) {
    const auto key = oracle::RandomBytes(key_length);
    const auto msg = oracle::RandomBytes(key_length * 3 + 5);
    uint8_t ours[32], theirs[32];
    unsigned int theirs_len = 0;
    hmacSha256(key.data(), key.size(), msg.data(), msg.size(), ours);
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), msg.data(), msg.size(), theirs,
         &theirs_len);
    EXPECT_EQ(0, std::memcmp(ours, theirs, 32)) << key_length;
  }
}

TEST(Sha256Test, AcceleratedAndPortableCompressionsAgree) {
  uint32_t probe[8] = {}, block[16] = {};
  // Without SHA instructions the probe returns false and the test skips.
  if (!sha256_detail::CompressWordsAccelerated(probe, block)) GTEST_SKIP() << "no SHA instructions";
  for (int round = 0; round < 200; ++round) {
    const auto bytes = oracle::RandomBytes(96);
    uint32_t a[8], b[8], words[16];
    // A random state and block stand in for real input; both routines must give the same bits from
    // any start.
    std::memcpy(a, bytes.data(), 32);
    std::memcpy(b, bytes.data(), 32);
    std::memcpy(words, bytes.data() + 32, 64);
    sha256_detail::CompressWordsPortable(a, words);
    sha256_detail::CompressWordsAccelerated(b, words);
    ASSERT_EQ(0, std::memcmp(a, b, sizeof(a))) << round;
  }
}

struct Pbkdf2Vector {
  const char* password;
  const char* salt;
  uint64_t iterations;
  const char* expected;
};

TEST(Pbkdf2Test, MatchesRfc7914Section11) {
  // Each vector asks for 64 bytes, which takes two PBKDF2 blocks, and one uses 80000 iterations of
  // the two-compression loop.
  const Pbkdf2Vector vectors[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const auto& v : vectors) {
    const auto pw = Bytes(v.password);
    const auto salt = Bytes(v.salt);
    std::vector<uint8_t> out(64);
    pbkdf2HmacSha256(pw.data(), pw.size(), salt.data(), salt.size(), v.iterations, out.data(),
                     out.size());
    EXPECT_EQ(out, Hex(v.expected)) << v.password;
  }
}

TEST(Pbkdf2Test, RandomInputsMatchOpenSsl) {
  for (size_t pw_length : {0, 5, 64, 65, 130}) {
    // The output lengths cover a cut first block (1 and 40), exact blocks (32 and 64) and 100
    // bytes, which is three blocks plus 4 bytes.
    for (size_t out_length : {1, 32, 40, 64, 100}) {
      const auto pw = oracle::RandomBytes(pw_length);
      const auto salt = oracle::RandomBytes(16);
      std::vector<uint8_t> ours(out_length), theirs(out_length);
      pbkdf2HmacSha256(pw.data(), pw.size(), salt.data(), salt.size(), 3, ours.data(), ours.size());
      oracle::Pbkdf2(pw.data(), pw.size(), salt.data(), salt.size(), 3, theirs.data(),
                     theirs.size());
      EXPECT_EQ(ours, theirs) << pw_length << "/" << out_length;
    }
  }
}

// A 65-byte password is replaced by its SHA-256 digest inside HMAC, so both derivations must
// agree. A 32-byte output must also match the first block of the 40-byte one.
TEST(Pbkdf2Test, LongPasswordEqualsItsDigestAndBlocksConcatenate) {
  const auto pw = oracle::RandomBytes(65);
  const auto salt = oracle::RandomBytes(16);
  uint8_t digest[32];
  SHA256(pw.data(), pw.size(), digest);
  std::vector<uint8_t> from_long(40), from_digest(40), one_block(32);
  pbkdf2HmacSha256(pw.data(), pw.size(), salt.data(), 16, 7, from_long.data(), 40);
  pbkdf2HmacSha256(digest, 32, salt.data(), 16, 7, from_digest.data(), 40);
  pbkdf2HmacSha256(pw.data(), pw.size(), salt.data(), 16, 7, one_block.data(), 32);
  EXPECT_EQ(from_long, from_digest);
  EXPECT_TRUE(std::equal(one_block.begin(), one_block.end(), from_long.begin()));
}

}  // namespace
}  // namespace quorvane
