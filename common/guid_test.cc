/*
 * Checks GUID text for its shape and for uniqueness over many draws, checks the exact bits
 * FormatGuidV4 forces, and checks the empty result when the random source fails.
 */
#include "common/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// 8-4-4-4-12 lower-case hexadecimal digits, version 4, RFC 4122 variant.
bool IsVersionFourText(const std::u16string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions 8, 13, 18 and 23 fall on byte boundaries 4, 6, 8 and 10 of the 8-4-4-4-12 form.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char16_t c = text[i];
    if (hyphen != (c == u'-')) return false;
    if (!hyphen && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  // Character 14 holds the version nibble, and character 19 holds the variant nibble, which must
  // be 8, 9, a or b.
  return text[14] == u'4' &&
         std::u16string_view(u"89ab").find(text[19]) != std::u16string_view::npos;
}

TEST(GuidTest, TextFormIsVersionFourLowerCaseWithHyphens) {
  // This string is well formed but its version digit is 6, so the checker must reject it.
  EXPECT_FALSE(IsVersionFourText(u"00112233-4455-6677-8899-aabbccddeeff"));
  std::set<std::u16string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string guid = NewGuidString();
    ASSERT_TRUE(IsVersionFourText(guid)) << WideToUtf8(guid);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(GuidTest, FormatKeepsTheRandomBitsAndSetsVersionAndVariant) {
  std::array<std::uint8_t, 16> bytes;
  bytes.fill(0xFF);
  EXPECT_EQ(FormatGuidV4(bytes), u"ffffffff-ffff-4fff-bfff-ffffffffffff");
  bytes.fill(0x00);
  EXPECT_EQ(FormatGuidV4(bytes), u"00000000-0000-4000-8000-000000000000");
  // Byte i becomes 0x11 * i. Byte 6 (0x66) turns into 0x46, and byte 8 (0x88) already carries the
  // variant bits, so only the version digit changes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x10 * i + i);
  EXPECT_EQ(FormatGuidV4(bytes), u"00112233-4455-4677-8899-aabbccddeeff");
}

TEST(GuidTest, FailingSourceGivesEmptyText) {
  EXPECT_EQ(NewGuidString([](std::uint8_t*, std::size_t) { return false; }), u"");
}

}  // namespace
}  // namespace quorvane
