/*
 * Checks Md5 against the RFC 1321 test suite and against OpenSSL's EVP MD5 on seeded random data,
 * both for in-memory updates and for files written to a temporary folder. The chosen sizes sit on
 * MD5's padding and block boundaries and on the 1024-byte piece size of DigestFile.
 */
#include "common/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

std::string Md5Hex(const std::string& data) {
  Md5 md5;
  md5.Init();
  md5.Update(data.data(), data.size());
  md5.Final();
  return std::string(md5.hex_digest());
}

// Computes the reference digest with OpenSSL's one-shot EVP_Digest, hex-encoded the same way as
// Md5 so the strings compare directly.
std::string OpenSslMd5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr), 1);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

// A fixed seed makes each size's data repeatable; each byte keeps the low 8 bits of a generator
// output.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// The test suite of RFC 1321, appendix A.5.
const std::pair<std::string, std::string> kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, Rfc1321Suite) {
  for (const auto& [message, digest] : kRfc1321Suite) EXPECT_EQ(Md5Hex(message), digest);
}

TEST(Md5Test, BlockBoundariesMatchOpenSsl) {
  // 55 bytes leave room for padding and length in one block, while 56 need a second; 119 and 120
  // repeat this one block later.
  for (size_t size : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
    const std::string data = RandomBytes(size, static_cast<unsigned>(size));
    EXPECT_EQ(Md5Hex(data), OpenSslMd5Hex(data)) << size;
  }
}

TEST(Md5Test, PiecewiseUpdatesEqualOneUpdate) {
  const std::string data = RandomBytes(5000, 7);
  const std::string whole = Md5Hex(data);
  // The step sizes split the data across block edges and exactly on them, including a first piece
  // of 4999 followed by a single byte.
  for (size_t step : {1u, 3u, 63u, 64u, 65u, 1024u, 4999u}) {
    Md5 md5;
    for (size_t at = 0; at < data.size(); at += step) {
      md5.Update(data.data() + at, std::min(step, data.size() - at));
    }
    // A zero-size Update must leave the digest unchanged.
    md5.Update(data.data(), 0);
    md5.Final();
    EXPECT_EQ(md5.hex_digest(), whole) << step;
  }
}

TEST(Md5Test, HexDigestKeepsLeadingZeros) {
  // MD5 of "jk8ssl" begins with a zero byte.
  EXPECT_EQ(Md5Hex("jk8ssl"), "0000000018e6137ac2caab16074784a6");
}

TEST(Md5Test, InitStartsAgainAndFinalFillsTheDigest) {
  Md5 md5;
  md5.Update("garbage", 7);
  // Init returns the object, so the garbage absorbed before it must have no effect on the result.
  md5.Init().Update("abc", 3);
  md5.Final();
  EXPECT_EQ(md5.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5.digest()[0], 0x90);
  EXPECT_EQ(md5.digest()[15], 0x72);
}

class Md5FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, giving a fresh folder that TearDown removes.
    char pattern[] = "/tmp/velmora-md5-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
      std::fclose(f);
    }
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(Md5FileTest, FilesMatchOpenSsl) {
  // 1024 is exactly one piece, so the loop ends on a zero-length read; 200000 spans many pieces.
  for (size_t size : {0u, 1u, 1023u, 1024u, 1025u, 200000u}) {
    const std::string data = RandomBytes(size, static_cast<unsigned>(size) + 1);
    const std::string path = Write("data-" + std::to_string(size), data);
    Md5 md5;
    const char* hex = md5.DigestFile(path);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex, OpenSslMd5Hex(data)) << size;
  }
}

TEST_F(Md5FileTest, Rfc1321SuiteFromFiles) {
  int n = 0;
  for (const auto& [message, digest] : kRfc1321Suite) {
    Md5 md5;
    const char* hex = md5.DigestFile(Write("rfc" + std::to_string(n++), message));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex, digest);
  }
}

TEST_F(Md5FileTest, UnicodePathsAreUtf8) {
  // The name has non-ASCII characters and a space, and it is passed as UTF-8 bytes.
  const std::string path = Write("日記 ①.bin", "abc");
  Md5 md5;
  const char* hex = md5.DigestFile(path);
  ASSERT_NE(hex, nullptr);
  EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Md5FileTest, WhatCannotBeOpenedGivesNothing) {
  Md5 md5;
  EXPECT_EQ(md5.DigestFile((dir_ / "missing").string()), nullptr);
  // A folder and an empty path both fail to open, as does a missing file.
  EXPECT_EQ(md5.DigestFile(dir_.string()), nullptr);
  EXPECT_EQ(md5.DigestFile(""), nullptr);
}

}  // namespace
}  // namespace quorvane
