#include "common/stored_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/base64.h"

namespace quorvane {
namespace {

// Encoded by the compiler.
static_assert(StoredLiteral("startup();").stored() == "YzNSaGNuUjFjQ2dwT3c9PQ==");
static_assert(StoredLiteral(u"startup();").stored() == u"YzNSaGNuUjFjQ2dwT3c9PQ==");
static_assert(StoredLiteral("").stored().empty());

TEST(StoredLiteralTest, DecodesToItsText) {
  EXPECT_EQ(DecodeLiteral(StoredLiteral("startup();")), "startup();");
  EXPECT_EQ(DecodeLiteral("YzNSaGNuUjFjQ2dwT3c9PQ=="), "startup();");
  EXPECT_EQ(DecodeLiteralW(u"YzNSaGNuUjFjQ2dwT3c9PQ=="), u"startup();");
  constexpr StoredLiteral kBegin("BEGIN TRANSACTION");
  EXPECT_EQ(DecodeLiteral(kBegin), "BEGIN TRANSACTION");
  EXPECT_EQ(DecodeLiteral(StoredLiteral("SELECT * FROM logs WHERE DATE(date)=?;")),
            "SELECT * FROM logs WHERE DATE(date)=?;");
  EXPECT_EQ(DecodeLiteral(StoredLiteral("%Y-%m-%d %H:%M:%S")), "%Y-%m-%d %H:%M:%S");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"(#[^\\s]+)(\\s|$)")), u"(#[^\\s]+)(\\s|$)");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"?[^<>]*")), u"?[^<>]*");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"~\\")), u"~\\");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"x")), u"x");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"xy")), u"xy");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"xyz")), u"xyz");
  EXPECT_EQ(DecodeLiteralW(StoredLiteral(u"")), u"");
}

template <typename Char, size_t N>
void ExpectSameAsRuntimeEncoder(const StoredLiteral<Char, N>& literal, const std::string& text) {
  std::string once;
  std::string twice;
  Base64Encode(std::vector<std::uint8_t>(text.begin(), text.end()), once);
  Base64Encode(std::vector<std::uint8_t>(once.begin(), once.end()), twice);
  EXPECT_EQ(literal.stored(), std::basic_string<Char>(twice.begin(), twice.end())) << text;
}

TEST(StoredLiteralTest, MatchesTheRuntimeEncoderForEveryPadding) {
  // Lengths 0 to 8 cover every padding combination of both passes.
  ExpectSameAsRuntimeEncoder(StoredLiteral("a"), "a");
  ExpectSameAsRuntimeEncoder(StoredLiteral("ab"), "ab");
  ExpectSameAsRuntimeEncoder(StoredLiteral("abc"), "abc");
  ExpectSameAsRuntimeEncoder(StoredLiteral("abcd"), "abcd");
  ExpectSameAsRuntimeEncoder(StoredLiteral("abcde"), "abcde");
  ExpectSameAsRuntimeEncoder(StoredLiteral("abcdef"), "abcdef");
  ExpectSameAsRuntimeEncoder(StoredLiteral("abcdefg"), "abcdefg");
  ExpectSameAsRuntimeEncoder(StoredLiteral(u"abcdefgh"), "abcdefgh");
  ExpectSameAsRuntimeEncoder(StoredLiteral("\x7f~|}{"), "\x7f~|}{");
}

TEST(StoredLiteralTest, SingleEncodingDoesNotDecode) {
  // "startup();" encoded once: its text is not itself valid base64.
  EXPECT_EQ(DecodeLiteral("c3RhcnR1cCgpOw=="), "");
  EXPECT_EQ(DecodeLiteralW(u"c3RhcnR1cCgpOw=="), u"");
  EXPECT_EQ(DecodeLiteral("not base64!"), "");
  EXPECT_EQ(DecodeLiteralW(u"not base64!"), u"");
}

TEST(StoredLiteralTest, NarrowKeepsNulWideStopsAtIt) {
  // base64(base64("a\0b")) = base64("YQBi").
  EXPECT_EQ(DecodeLiteral("WVFCaQ=="), std::string("a\0b", 3));
  EXPECT_EQ(DecodeLiteralW(u"WVFCaQ=="), u"a");
}

// Reads the running test program and tells whether `needle` occurs in it.
bool ExecutableContains(const std::string& needle) {
  std::FILE* f = std::fopen("/proc/self/exe", "rb");
  if (f == nullptr) return false;
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes.find(needle) != std::string::npos;
}

std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

constexpr StoredLiteral kMarker("QVX marker only ever stored XVQ");

TEST(StoredLiteralTest, ExecutableHoldsOnlyTheStoredForm) {
  // The plain text is assembled at run time, and the literal is kept out of
  // assertion macros (which keep their argument's source text), so that this
  // test itself does not put the plain text into the executable.
  const std::string plain = Reversed("QVX derots reve ylno rekram XVQ");
  const std::string decoded = DecodeLiteral(kMarker);
  EXPECT_EQ(decoded, plain);
  EXPECT_FALSE(ExecutableContains(plain));
  EXPECT_TRUE(ExecutableContains(std::string(kMarker.stored())));
}

}  // namespace
}  // namespace quorvane
