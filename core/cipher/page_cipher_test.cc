/*
 * Tests the page cipher against an independent decoder built on OpenSSL and against OpenSSL's
 * PBKDF2. It also checks that nonces are fresh, that tampering is detected, the clear prefix of
 * page 1, key derivation from a stored page 1, the page 1 header check and URI parsing. Params
 * builds a lookup from a map, KeyedCipher makes a cipher with a random salt and a derived key, and
 * ValidPage1 makes a page 1 that pageCipherCheckPage1 accepts.
 */
#include "core/cipher/page_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/cipher/crypto_bytes.h"
#include "core/cipher/test_openssl_oracle.h"

namespace quorvane {
namespace {

// The map lives in a shared_ptr captured by the lambda, so the c_str pointers it hands out stay
// valid while any copy of the lookup exists.
UriLookup Params(std::map<std::string, std::string> values) {
  auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(values));
  return [shared](const char* name) -> const char* {
    auto it = shared->find(name);
    return it == shared->end() ? nullptr : it->second.c_str();
  };
}

const std::string kPassword = "correct horse";

// An empty URI draws a random salt and keeps PBKDF2, so each call yields a new salt and key; the
// page size is set before any page is encoded.
std::unique_ptr<PageCipher> KeyedCipher(int page_size, const std::string& password = kPassword) {
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(password.data()),
                              static_cast<int>(password.size()));
  EXPECT_EQ(0, pageCipherParseUri(cipher.get(), Params({})));
  cipher->page_size = page_size;
  pageCipherDeriveKey(cipher.get());
  return cipher;
}

// Decodes a stored page with OpenSSL only, following the file format.
bool OracleDecode(const uint8_t* key, std::vector<uint8_t>& page, uint32_t n) {
  // Follows the format directly: nonce 32 bytes from the end, counter seed at nonce + 12, tag in
  // the last 16 bytes, payload at counter c + 1. It decrypts from byte 0, so it only fits ciphers
  // with skip 0.
  const size_t size = page.size();
  const uint8_t* nonce = page.data() + size - 32;
  const uint32_t c = LoadLe32(nonce + 12) ^ n;
  uint8_t block[64] = {};
  oracle::ChaCha20Xor(block, 64, key, nonce, c);
  uint8_t tag[16];
  oracle::Poly1305(page.data(), size - 16, block, tag);
  if (std::memcmp(tag, page.data() + size - 16, 16) != 0) return false;
  oracle::ChaCha20Xor(page.data(), size - 32, block + 32, nonce, c + 1);
  if (n == 1) std::memcpy(page.data(), kSqliteFileMagic, 16);
  return true;
}

// Random bytes with only the fields pageCipherCheckPage1 reads set: 65536 is stored as 1 in bytes
// 16 and 17, byte 20 gives the 32 reserved bytes, and 3040001 is a 3.x version.
std::vector<uint8_t> ValidPage1(int page_size) {
  std::vector<uint8_t> page(static_cast<size_t>(page_size));
  RAND_bytes(page.data(), page_size);
  for (size_t i = 0; i < 16; ++i) page[i] = kSqliteFileMagic[i];
  page[16] = static_cast<uint8_t>(page_size == 65536 ? 0 : page_size >> 8);
  page[17] = static_cast<uint8_t>(page_size == 65536 ? 1 : page_size & 0xff);
  page[20] = 32;
  page[21] = 64;
  page[22] = 32;
  page[23] = 32;
  StoreBe32(page.data() + 96, 3040001);
  return page;
}

TEST(PageCipherTest, RoundTripAtEveryPageSizeMatchesTheIndependentDecoder) {
  for (int size = kMinPageSize; size <= kMaxPageSize; size *= 2) {
    auto cipher = KeyedCipher(size);
    // Page 0xffffffff changes every bit of the counter seed, and page 1 exercises the header
    // replacement.
    for (uint32_t n : {1u, 2u, 77u, 0xffffffffu}) {
      const auto clear = n == 1 ? ValidPage1(size) : oracle::RandomBytes(static_cast<size_t>(size));
      std::vector<uint8_t> stored(static_cast<size_t>(size));
      pageCipherEncodePage(*cipher, clear.data(), n, stored.data());
      if (n == 1) {
        // The header defaults to the salt, which is how a reader later finds the salt.
        EXPECT_EQ(0, std::memcmp(stored.data(), cipher->salt, 16)) << "salt in clear";
      }
      auto oracle_copy = stored;
      ASSERT_TRUE(OracleDecode(cipher->key, oracle_copy, n)) << size << "/" << n;
      auto ours = stored;
      ASSERT_TRUE(pageCipherDecodePage(*cipher, ours.data(), n)) << size << "/" << n;
      // The reserved tail carries nonce and tag; the engine's bytes come back.
      EXPECT_EQ(0, std::memcmp(ours.data(), clear.data(), size - 32)) << size << "/" << n;
      EXPECT_EQ(0, std::memcmp(oracle_copy.data(), clear.data(), size - 32)) << size;
    }
  }
}

TEST(PageCipherTest, KeyIsPbkdf2OfThePasswordOverTheSalt) {
  auto cipher = KeyedCipher(4096);
  uint8_t expected[32];
  oracle::Pbkdf2(reinterpret_cast<const uint8_t*>(kPassword.data()), kPassword.size(), cipher->salt,
                 16, kPageKdfIterations, expected, 32);
  EXPECT_EQ(0, std::memcmp(expected, cipher->key, 32));
  EXPECT_TRUE(cipher->key_derived());
  EXPECT_EQ(nullptr, cipher->pending_password);
}

TEST(PageCipherTest, EveryWriteDrawsAFreshNonce) {
  auto cipher = KeyedCipher(1024);
  const auto clear = oracle::RandomBytes(1024);
  // Same page and same number twice, so only the nonce can make the two encodings differ.
  std::vector<uint8_t> a(1024), b(1024);
  pageCipherEncodePage(*cipher, clear.data(), 3, a.data());
  pageCipherEncodePage(*cipher, clear.data(), 3, b.data());
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  EXPECT_LT(same, 40u);  // about 4 equal bytes by chance
}

TEST(PageCipherTest, AnyFlippedBitOrMovedPageFailsItsTag) {
  auto cipher = KeyedCipher(4096);
  const auto clear = oracle::RandomBytes(4096);
  std::vector<uint8_t> stored(4096);
  pageCipherEncodePage(*cipher, clear.data(), 9, stored.data());
  // Ciphertext start and end, the nonce, the counter seed and the tag.
  for (int at : {0, 1, 2000, 4063, 4064, 4075, 4076, 4079, 4080, 4095}) {
    // At 4096 bytes, 4063 is the last ciphertext byte, 4064 to 4075 the ChaCha20 nonce, 4076 to
    // 4079 the counter seed, and 4080 and 4095 the ends of the tag.
    for (int bit : {0, 7}) {
      auto damaged = stored;
      damaged[at] ^= static_cast<uint8_t>(1 << bit);
      // Reset so that each failed decode has to set the error itself.
      cipher->error = 0;
      EXPECT_FALSE(pageCipherDecodePage(*cipher, damaged.data(), 9)) << at;
      EXPECT_EQ(kCipherAuth, cipher->error);
    }
  }
  auto moved = stored;
  // The page number enters the counter, so a page read under another number fails its tag.
  EXPECT_FALSE(pageCipherDecodePage(*cipher, moved.data(), 10));
  EXPECT_EQ(stored, moved) << "a failed decode leaves the page as stored";
  // A cipher with its own random salt and another password fails on the same stored bytes.
  auto wrong_key = KeyedCipher(4096, "another password");
  EXPECT_FALSE(pageCipherDecodePage(*wrong_key, moved.data(), 9));
}

TEST(PageCipherTest, SkipKeepsTheStartOfPage1InClear) {
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                              static_cast<int>(kPassword.size()));
  // skip=24 keeps bytes 0 to 23 of page 1 out of the keystream; bytes 0 to 15 still become the
  // header, so the clear check starts at 16.
  ASSERT_EQ(0, pageCipherParseUri(cipher.get(), Params({{"skip", "24"}})));
  cipher->page_size = 1024;
  pageCipherDeriveKey(cipher.get());
  const auto clear = ValidPage1(1024);
  std::vector<uint8_t> stored(1024);
  pageCipherEncodePage(*cipher, clear.data(), 1, stored.data());
  EXPECT_EQ(0, std::memcmp(stored.data() + 16, clear.data() + 16, 8));
  EXPECT_NE(0, std::memcmp(stored.data() + 24, clear.data() + 24, 8));
  ASSERT_TRUE(pageCipherDecodePage(*cipher, stored.data(), 1));
  EXPECT_EQ(0, std::memcmp(stored.data(), clear.data(), 1024 - 32));
}

TEST(PageCipherTest, Page1DerivesTheKeyFromItsStoredSalt) {
  auto writer = KeyedCipher(2048);
  const auto clear = ValidPage1(2048);
  std::vector<uint8_t> stored(2048);
  pageCipherEncodePage(*writer, clear.data(), 1, stored.data());
  auto reader = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                              static_cast<int>(kPassword.size()));
  // The reader has no salt or key yet; pageCipherFindPageSize takes the salt from the stored bytes
  // and tries 512 and 1024 before 2048 matches.
  EXPECT_EQ(2048, pageCipherFindPageSize(*reader, stored.data(), stored.size()));
  EXPECT_EQ(0, std::memcmp(reader->salt, writer->salt, 16));
  EXPECT_EQ(0, std::memcmp(reader->header, writer->salt, 16));
  ASSERT_TRUE(pageCipherDecodePage(*reader, stored.data(), 1));
  // Decoding restored the engine's magic, so the header check passes.
  EXPECT_EQ(0, pageCipherCheckPage1(stored.data(), 2048));

  // With the wrong password, no size from 512 to 2048 verifies.
  auto wrong = pageCipherNew(reinterpret_cast<const uint8_t*>("nope"), 4);
  std::vector<uint8_t> again(2048);
  // Encoded again because the page above was decoded in place.
  pageCipherEncodePage(*writer, clear.data(), 1, again.data());
  EXPECT_EQ(0, pageCipherFindPageSize(*wrong, again.data(), again.size()));
  EXPECT_EQ(kCipherAuth, wrong->error);
}

TEST(PageCipherTest, Page1CheckAcceptsValidHeadersOnly) {
  EXPECT_EQ(0, pageCipherCheckPage1(ValidPage1(65536).data(), 65536)) << "65536 stored as 1";
  EXPECT_EQ(0, pageCipherCheckPage1(ValidPage1(512).data(), 512));
  struct Damage {
    int offset;
    uint8_t value;
  };
  // Each damage breaks one check: 0 and 15 break the magic; 16 and 17 give sizes 768 and 4103,
  // which are not powers of two; 21 to 23 break the fixed bytes; 96 gives a version above 3999999
  // or, when all zero, below 3000000.
  for (Damage d : {Damage{0, 'X'}, Damage{15, 1}, Damage{16, 3}, Damage{17, 7}, Damage{21, 63},
                   Damage{22, 31}, Damage{23, 0}, Damage{96, 4}, Damage{96, 0}}) {
    auto page = ValidPage1(4096);
    page[d.offset] = d.value;
    if (d.offset == 96 && d.value == 0) std::memset(page.data() + 96, 0, 4);
    EXPECT_EQ(kCipherNotADatabase, pageCipherCheckPage1(page.data(), 4096)) << d.offset;
  }
}

TEST(PageCipherTest, UriParamReadsPlainAndHexForms) {
  uint8_t out[16];
  EXPECT_EQ(kCipherMisuse,
            pageCipherUriParam(Params({{"salt", "a"}, {"hexsalt", "00"}}), "salt", 1, 16, out));
  // One hex digit is fewer than the two a one-byte minimum needs.
  EXPECT_EQ(kCipherMisuse, pageCipherUriParam(Params({{"hexsalt", "a"}}), "salt", 1, 16, out));
  // The odd last digit fills only the high nibble of out[1].
  ASSERT_EQ(0, pageCipherUriParam(Params({{"hexsalt", "AbC"}}), "salt", 1, 16, out));
  EXPECT_EQ(0xab, out[0]);
  EXPECT_EQ(0xc0, out[1]);
  EXPECT_EQ(0, out[2]);
  // Reading stops at the first non-hex character, leaving two bytes.
  ASSERT_EQ(0, pageCipherUriParam(Params({{"hexsalt", "0102zz"}}), "salt", 1, 16, out));
  EXPECT_EQ(1, out[0]);
  EXPECT_EQ(2, out[1]);
  EXPECT_EQ(kCipherEmpty, pageCipherUriParam(Params({{"hexsalt", ""}}), "salt", 1, 16, out));
  EXPECT_EQ(kCipherEmpty, pageCipherUriParam(Params({{"salt", ""}}), "salt", 1, 16, out));
  EXPECT_EQ(kCipherMisuse,
            pageCipherUriParam(Params({{"salt", std::string(17, 'x')}}), "salt", 1, 16, out));
  EXPECT_EQ(kCipherNotFound, pageCipherUriParam(Params({}), "salt", 1, 16, out));
  // A minimum above the maximum is refused before the value is read.
  EXPECT_EQ(kCipherMisuse, pageCipherUriParam(Params({{"salt", "x"}}), "salt", 5, 4, out));
  ASSERT_EQ(0, pageCipherUriParam(Params({{"salt", "abc"}}), "salt", 1, 16, out));
  // Plain values are zero-padded up to maximum.
  EXPECT_EQ(0, std::memcmp(out, "abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
}

struct ParseCase {
  std::map<std::string, std::string> params;
  int password_length;
  int expected;
};

TEST(PageCipherTest, ParseUriResults) {
  const std::string key32(32, 'k');
  // The password length only matters for kdf=none, which needs exactly 32 bytes; "0x400" is 1024,
  // and 1000 and 131072 fail the power-of-two range.
  const ParseCase cases[] = {
      {{}, 8, 0},
      {{{"page_size", "65536"}}, 8, 0},
      {{{"page_size", "0x400"}}, 8, 0},
      {{{"page_size", "1000"}}, 8, kCipherMisuse},
      {{{"page_size", "131072"}}, 8, kCipherMisuse},
      {{{"skip", "-1"}}, 8, kCipherMisuse},
      // Beyond the 32-bit field: never a negative offset into page 1.
      {{{"skip", "2147483648"}}, 8, kCipherMisuse},
      {{{"skip", "4294967295"}}, 8, kCipherMisuse},
      {{{"skip", "0xffffffff"}}, 8, kCipherMisuse},
      {{{"skip", "2048"}, {"page_size", "1024"}}, 8, kCipherMisuse},
      {{{"kdf", "none"}}, 31, kCipherMisuse},
      {{{"kdf", "none"}}, 32, 0},
      {{{"kdf", "pbkdf2"}}, 32, kCipherMisuse},
      {{{"kdf", "none"}, {"salt", "abc"}}, 32, kCipherMisuse},
      {{{"salt", "a"}, {"hexsalt", "00"}}, 8, kCipherMisuse},
      {{{"hexsalt", "1"}}, 8, kCipherMisuse},
      {{{"header", "abc"}}, 8, kCipherMisuse},
      {{{"header", "abc"}, {"salt", "s"}}, 8, 0},
      {{{"header", "abc"}, {"kdf", "none"}}, 32, 0},
  };
  // Each case gets a fresh cipher, so no state carries over, and the label names the parameters of
  // a failing case.
  for (const auto& c : cases) {
    const std::string pw(static_cast<size_t>(c.password_length), 'p');
    auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(pw.data()), c.password_length);
    std::string label;
    for (const auto& [k, v] : c.params) label += k + "=" + v + " ";
    EXPECT_EQ(c.expected, pageCipherParseUri(cipher.get(), Params(c.params))) << label;
  }
}

TEST(PageCipherTest, ParseUriSaltsAndHeaders) {
  const std::string pw = "pw";
  auto a = pageCipherNew(reinterpret_cast<const uint8_t*>(pw.data()), 2);
  auto b = pageCipherNew(reinterpret_cast<const uint8_t*>(pw.data()), 2);
  // An empty salt and an absent salt both draw random salts, which almost surely differ.
  ASSERT_EQ(0, pageCipherParseUri(a.get(), Params({{"salt", ""}})));
  ASSERT_EQ(0, pageCipherParseUri(b.get(), Params({})));
  EXPECT_NE(0, std::memcmp(a->salt, b->salt, 16)) << "random salts";
  EXPECT_EQ(0, std::memcmp(a->salt, a->header, 16)) << "header defaults to the salt";
  EXPECT_EQ(0u, a->flags & kCipherSaltGiven);

  auto given = pageCipherNew(reinterpret_cast<const uint8_t*>(pw.data()), 2);
  // Four hex bytes fill salt[0] to salt[3], and the rest is zero.
  ASSERT_EQ(0, pageCipherParseUri(given.get(), Params({{"hexsalt", "00112233"}, {"skip", "8"}})));
  EXPECT_EQ(0x33, given->salt[3]);
  EXPECT_EQ(0, given->salt[4]);
  EXPECT_EQ(8, given->skip);
  EXPECT_NE(0u, given->flags & kCipherSaltGiven);

  const std::string raw(32, 'r');
  auto none = pageCipherNew(reinterpret_cast<const uint8_t*>(raw.data()), 32);
  // With kdf=none and skip 6, the header keeps the first six magic bytes, which page 1 stores in
  // clear.
  ASSERT_EQ(0, pageCipherParseUri(none.get(), Params({{"kdf", "none"}, {"skip", "6"}})));
  EXPECT_EQ(0, std::memcmp(none->header, "SQLite", 6));
  EXPECT_EQ(0, none->key_derivation);
  // The 32-byte password becomes the key unchanged.
  pageCipherDeriveKey(none.get());
  EXPECT_EQ(0, std::memcmp(none->key, raw.data(), 32)) << "the password is the key";
}

}  // namespace
}  // namespace quorvane
