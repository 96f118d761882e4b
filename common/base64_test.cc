/*
 * Tests the base64 functions against the RFC 4648 vectors, every byte value, the decoder's lenient
 * rules case by case, and the chunked stream encoder, whose pieces joined together must equal one
 * whole encoding.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The output starts non-empty to show that Base64Encode replaces its content rather than
// appending.
std::string Encode(std::string_view text) {
  std::string out = "previous content";
  EXPECT_TRUE(Base64Encode(Bytes(text), out));
  return out;
}

TEST(Base64Test, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Encode(plain), encoded);
    // The target starts filled, so a success must leave exactly the decoded bytes.
    std::vector<std::uint8_t> decoded = {1, 2, 3};
    EXPECT_TRUE(Base64Decode(encoded, decoded)) << encoded;
    EXPECT_EQ(decoded, Bytes(plain));
    EXPECT_EQ(Base64DecodeToString(encoded), plain);
  }
}

TEST(Base64Test, AllByteValuesRoundTrip) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  std::string text;
  Base64Encode(all, text);
  // 256 = 85 * 3 + 1, so the text ends with a group of one byte padded with "==".
  EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
  EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Base64Decode(text, back));
  EXPECT_EQ(back, all);
}

TEST(Base64Test, DecodingRules) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;  // when ok
  } const cases[] = {
      {"", true, ""},
      {"Z", true, ""},                 // a single character is ignored
      {"Zm9vY", true, "foo"},          // so is one left after full groups
      {"Zm", false, ""},               // two left over
      {"Zm9vYm", false, ""},
      {"Zm9", false, ""},              // three left over, third not "="
      {"Zg=", true, "f"},              // three left over, third "="
      {"Zm9vZg=", true, "foof"},
      {"Zg==Zm9v", true, "f"},         // ends at the first padded group
      {"Zm8=!!!!", true, "fo"},
      {"Zg=x", true, "f"},             // c3 is not examined after c2 "="
      {"Zm8=\n", true, "fo"},
      {"=m9v", false, ""},             // "=" first or second
      {"Z=9v", false, ""},
      {"Zm 9v", false, ""},            // white space in an examined group
      {"Zm9v\nZm9v", false, ""},       // line break inside the examined groups
      {"Zm9 ", false, ""},
      {"Zm-_", false, ""},             // URL-safe alphabet
      {std::string("Zm\0v", 4), false, ""},
      {"Zm\xC3\xA9", false, ""},
      {"=", true, ""},
      {"====", false, ""},
  };
  for (const Case& c : cases) {
    // Only a success may replace this marker; failures must leave it and make Base64DecodeToString
    // return an empty string.
    std::vector<std::uint8_t> out = {9, 9};
    const bool ok = Base64Decode(c.text, out);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, Bytes(c.bytes)) << c.text;
    } else {
      EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 9})) << "failure must not touch the output";
      EXPECT_EQ(Base64DecodeToString(c.text), "");
    }
  }
}

TEST(Base64Test, PaddingOfTheLastGroup) {
  EXPECT_EQ(Encode("\x01"), "AQ==");
  EXPECT_EQ(Encode("\x01\x02"), "AQI=");
  EXPECT_EQ(Encode("\x01\x02\x03"), "AQID");
}

TEST(Base64Test, DecodedTextKeepsNulBytes) {
  EXPECT_EQ(Base64DecodeToString("YQBi"), std::string("a\0b", 3));
}

// The seed makes every run see the same bytes.
std::vector<std::uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Feeds a stream in chunks the way the attachment loader does: a buffer with
// one spare byte in front that holds the previous chunk's last byte.
std::string EncodeInChunks(const std::vector<std::uint8_t>& stream, size_t chunk_size) {
  std::vector<std::uint8_t> buffer(chunk_size + 1);
  std::string out;
  for (size_t start = 0; start < stream.size(); start += chunk_size) {
    const size_t length = std::min(chunk_size, stream.size() - start);
    // The chunk goes to buffer[1] onward, leaving buffer[0] for the previous byte.
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(start), length, buffer.begin() + 1);
    out += Base64EncodeStream(buffer.data() + 1, start, length, stream.size(), kBase64Alphabet);
    // buffer[length] is the chunk's last byte, which becomes chunk[-1] for the next call.
    buffer[0] = buffer[length];
  }
  return out;
}

TEST(Base64StreamTest, ChunksConcatenateToTheWholeEncoding) {
  // 25001, 25000 and 24999 leave 2, 1 and 0 bytes after the last full group. None of the chunk
  // sizes is a multiple of 3, so chunks start in mid-group and rely on chunk[-1].
  for (size_t size : {25001u, 25000u, 24999u, 30000u}) {
    const std::vector<std::uint8_t> stream = RandomBytes(size, static_cast<unsigned>(size));
    std::string whole;
    Base64Encode(stream, whole);
    EXPECT_EQ(EncodeInChunks(stream, 10000), whole) << size;
    EXPECT_EQ(EncodeInChunks(stream, 7), whole) << size;
    EXPECT_EQ(EncodeInChunks(stream, 1), whole) << size;
  }
}

TEST(Base64StreamTest, ShortStreams) {
  const std::uint8_t one[] = {'f'};
  // A single byte is also the last one, so its whole padded group comes from one call.
  EXPECT_EQ(Base64EncodeStream(one, 0, 1, 1, kBase64Alphabet), "Zg==");
  const std::uint8_t two[] = {'f', 'o'};
  EXPECT_EQ(Base64EncodeStream(two, 0, 2, 2, kBase64Alphabet), "Zm8=");
  // A zero length writes nothing and never reads chunk.
  EXPECT_EQ(Base64EncodeStream(two, 0, 0, 0, kBase64Alphabet), "");
}

}  // namespace
}  // namespace quorvane
