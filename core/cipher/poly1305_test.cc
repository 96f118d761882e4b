#include "core/cipher/poly1305.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/test_openssl_oracle.h"

namespace quorvane {
namespace {

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Each test runs on every vector path the machine has.
class Poly1305Test : public ::testing::TestWithParam<VectorPath> {
 protected:
  void SetUp() override {
    if (!vectorPathAvailable(GetParam())) {
      GTEST_SKIP() << "this processor has no " << vectorPathName(GetParam()) << " path";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, Poly1305Test, ::testing::ValuesIn(kVectorPaths),
                         oracle::VectorPathTestName);

TEST_P(Poly1305Test, MatchesRfc8439Section252) {
  const auto key = Hex("85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b");
  const std::string msg = "Cryptographic Forum Research Group";
  uint8_t tag[16];
  poly1305Mac(reinterpret_cast<const uint8_t*>(msg.data()), msg.size(), key.data(), tag,
              GetParam());
  EXPECT_EQ(std::vector<uint8_t>(tag, tag + 16), Hex("a8061dc1305136c6c22b8baf0c0127a9"));
}

TEST_P(Poly1305Test, RandomInputsMatchOpenSsl) {
  // Short, around the four- and eight-block groups of the vector paths, and
  // page sized.
  std::vector<size_t> lengths = {0,   1,   15,  16,  17,  31,  32,  100,  255,  256,  257,
                                 319, 320, 511, 512, 513, 639, 640, 1000, 4080, 65520};
  // Every count of whole blocks short of a full last group of eight, with
  // and without a partial block after them.
  for (size_t blocks = 64; blocks < 72; ++blocks) {
    lengths.push_back(16 * blocks);
    lengths.push_back(16 * blocks + 9);
  }
  for (size_t length : lengths) {
    for (int round = 0; round < 5; ++round) {
      auto key = oracle::RandomBytes(32);
      auto msg = oracle::RandomBytes(length);
      if (round == 1 || round == 4) std::fill(msg.begin(), msg.end(), 0xff);  // carries everywhere
      if (round == 2 || round == 4) std::memset(key.data(), 0xff, 32);  // largest clamped r and s
      uint8_t ours[16], theirs[16];
      poly1305Mac(msg.data(), msg.size(), key.data(), ours, GetParam());
      oracle::Poly1305(msg.data(), msg.size(), key.data(), theirs);
      EXPECT_EQ(0, std::memcmp(ours, theirs, 16)) << "length " << length << " round " << round;
    }
  }
}

}  // namespace
}  // namespace quorvane
