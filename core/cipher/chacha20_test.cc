/*
 * Tests chacha20Xor on each vector path the processor offers. The checks use the RFC 8439 vectors
 * and OpenSSL through the test oracle, with lengths chosen to hit whole groups, masked or padded
 * tails and single blocks. Other cases check the 32-bit counter wrap, that a shorter run is a
 * prefix of a longer one, and that bytes past length are left alone.
 */
#include "core/cipher/chacha20.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/cipher/test_openssl_oracle.h"

namespace quorvane {
namespace {

// Reads pairs of hex digits with stoi in base 16, stepping over spaces; a lone final character is
// dropped.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  for (const char* p = text; p[0] != 0 && p[1] != 0;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// Bytes 0, 1, ..., 31, the key of the RFC examples.
std::vector<uint8_t> SequentialKey() {
  std::vector<uint8_t> key(32);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

// Each test runs on every vector path the machine has.
class ChaCha20Test : public ::testing::TestWithParam<VectorPath> {
 protected:
  void SetUp() override {
    if (!vectorPathAvailable(GetParam())) {
      GTEST_SKIP() << "this processor has no " << vectorPathName(GetParam()) << " path";
    }
  }
  void Xor(uint8_t* data, size_t length, const uint8_t* key, const uint8_t* nonce,
           uint32_t counter) {
    chacha20Xor(data, length, key, nonce, counter, GetParam());
  }
};

// One instance per value in kVectorPaths, named by the oracle's naming function.
INSTANTIATE_TEST_SUITE_P(Paths, ChaCha20Test, ::testing::ValuesIn(kVectorPaths),
                         oracle::VectorPathTestName);

// The RFC's block at counter 1, first of a run long enough for the widest
// vectors.
TEST_P(ChaCha20Test, BlockFunctionMatchesRfc8439Section232) {
  const std::vector<uint8_t> key = SequentialKey();
  const std::vector<uint8_t> nonce = Hex("000000090000004a00000000");
  // 64 bytes take the single-block loop on every path, while 1024 and 4096 run whole groups, so
  // the same first block checks lane 0 of each group routine.
  for (size_t length : {64, 1024, 4096}) {
    std::vector<uint8_t> block(length, 0);
    Xor(block.data(), block.size(), key.data(), nonce.data(), 1);
    block.resize(64);
    EXPECT_EQ(block, Hex("10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
                         "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e"))
        << length;
  }
}

TEST_P(ChaCha20Test, EncryptionMatchesRfc8439Section242) {
  const std::vector<uint8_t> key = SequentialKey();
  const std::vector<uint8_t> nonce = Hex("000000000000004a00000000");
  const char* text =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
      "future, sunscreen would be it.";
  std::vector<uint8_t> data(text, text + std::strlen(text));
  // The text is 114 bytes, under the 128-byte limit, so every path takes the single-block loop:
  // one 64-byte block and one 50-byte block.
  Xor(data.data(), data.size(), key.data(), nonce.data(), 1);
  EXPECT_EQ(data, Hex("6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
                      "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
                      "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
                      "5af90bbf74a35be6b40b8eedf2785e42874d"));
}

TEST_P(ChaCha20Test, RandomInputsMatchOpenSsl) {
  // Lengths sit on and around 64, 512 and 1024 bytes, the block and group sizes. Each path thus
  // runs whole groups, masked or padded tails of several sizes, and the single-block loop.
  for (size_t length :
       {0, 1, 63, 64, 65, 129, 511, 512, 513, 1000, 1024, 1025, 1087, 2047, 4064, 65504, 70001}) {
    const auto key = oracle::RandomBytes(32);
    const auto nonce = oracle::RandomBytes(12);
    const auto counter_bytes = oracle::RandomBytes(4);
    // Stay clear of the 32-bit wrap, where OpenSSL carries into the nonce.
    const uint32_t counter = (counter_bytes[0] | counter_bytes[1] << 8) + 1u;
    // Bytes past the end stay as they are (the wide paths mask their tail).
    auto ours = oracle::RandomBytes(length + 1024);
    auto theirs = ours;
    Xor(ours.data(), length, key.data(), nonce.data(), counter);
    oracle::ChaCha20Xor(theirs.data(), length, key.data(), nonce.data(), counter);
    EXPECT_EQ(ours, theirs) << "length " << length;
  }
}

// Across the wrap the counter restarts at 0 with the same nonce: compare each
// side of the wrap with OpenSSL separately.
TEST_P(ChaCha20Test, CounterWrapsWithoutTouchingTheNonce) {
  const auto key = oracle::RandomBytes(32);
  const auto nonce = oracle::RandomBytes(12);
  struct Case {
    uint32_t blocks_before_wrap;
    size_t length;
  };
  // Wide groups over the wrap, and short tails padded to a group.
  for (Case c :
       {Case{1, 64 * 16 + 7}, Case{3, 64 * 16 + 7}, Case{8, 64 * 16 + 7}, Case{13, 64 * 40 + 7},
        Case{1, 64 * 5 + 7}, Case{3, 64 * 5 + 7}, Case{0xFFFFFFFF, 128}}) {
    // Unsigned wrap: 0 - k is 2^32 - k, so exactly k blocks run before the counter reaches 0.
    // Cases 1, 3, 8 and 13 put the wrap inside a group; 64 * 5 + 7 = 327 bytes puts it in a padded
    // or masked tail. 0xFFFFFFFF gives counter 1.
    const uint32_t counter = 0u - c.blocks_before_wrap;
    auto ours = oracle::RandomBytes(c.length);
    auto theirs = ours;
    Xor(ours.data(), ours.size(), key.data(), nonce.data(), counter);
    if (c.blocks_before_wrap == 0xFFFFFFFF) {
      // Counter 1: blocks 1 and 2, no wrap at all.
      oracle::ChaCha20Xor(theirs.data(), c.length, key.data(), nonce.data(), counter);
    } else {
      const size_t first = 64 * c.blocks_before_wrap;
      oracle::ChaCha20Xor(theirs.data(), first, key.data(), nonce.data(), counter);
      oracle::ChaCha20Xor(theirs.data() + first, c.length - first, key.data(), nonce.data(), 0);
    }
    EXPECT_EQ(ours, theirs) << c.blocks_before_wrap << "/" << c.length;
  }
  // Counter 0xFFFFFFFF with 128 bytes: blocks 0xFFFFFFFF and 0, same nonce.
  std::vector<uint8_t> two(128, 0), expected(128, 0);
  Xor(two.data(), 128, key.data(), nonce.data(), 0xFFFFFFFFu);
  oracle::ChaCha20Xor(expected.data(), 64, key.data(), nonce.data(), 0xFFFFFFFFu);
  oracle::ChaCha20Xor(expected.data() + 64, 64, key.data(), nonce.data(), 0);
  EXPECT_EQ(two, expected);
}

TEST_P(ChaCha20Test, PartialLastBlockUsesOnlyItsFirstBytes) {
  const auto key = oracle::RandomBytes(32);
  const auto nonce = oracle::RandomBytes(12);
  // The 2048-byte run from counter 5 is the reference. Each shorter run must equal its first
  // bytes: 65 ends in the block loop, 1000 in a padded or masked tail, and 1025 one byte past
  // whole groups.
  std::vector<uint8_t> long_stream(2048, 0);
  Xor(long_stream.data(), long_stream.size(), key.data(), nonce.data(), 5);
  for (size_t length : {65, 1000, 1025}) {
    std::vector<uint8_t> short_stream(length, 0);
    Xor(short_stream.data(), short_stream.size(), key.data(), nonce.data(), 5);
    EXPECT_TRUE(std::equal(short_stream.begin(), short_stream.end(), long_stream.begin()))
        << length;
  }
  std::vector<uint8_t> untouched = {1, 2, 3};
  // Zero length runs no group, tail or block step, so the data stays as it was.
  Xor(untouched.data(), 0, key.data(), nonce.data(), 0);
  EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace quorvane
