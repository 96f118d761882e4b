#include "common/icon_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "common/base64.h"
#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<std::size_t>(i)];
  return value;
}

// Each pixel's colour tells where it lies; the top-left one is transparent.
IconPixels Gradient(int width, int height) {
  IconPixels icon{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto alpha = static_cast<std::uint8_t>(x == 0 && y == 0 ? 0 : 255);
      icon.rgba.insert(icon.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, alpha});
    }
  }
  return icon;
}

TEST(IconImageTest, ThirtyTwoPixelIconHasTheDocumentedLayout) {
  std::vector<std::uint8_t> ico;
  ASSERT_TRUE(BuildIcoImage(Gradient(32, 32), &ico));
  ASSERT_EQ(ico.size(), 4286u);  // 22 + 40 + 4096 + 128
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u);
  EXPECT_EQ(Le(ico, 4, 2), 1u);
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(ico[7], 32);
  EXPECT_EQ(ico[8], 0);
  EXPECT_EQ(Le(ico, 10, 2), 1u);
  EXPECT_EQ(Le(ico, 12, 2), 32u);
  EXPECT_EQ(Le(ico, 14, 4), 40u + 4096 + 128);
  EXPECT_EQ(Le(ico, 18, 4), 22u);
  EXPECT_EQ(Le(ico, 22, 4), 40u);
  EXPECT_EQ(Le(ico, 26, 4), 32u);
  EXPECT_EQ(Le(ico, 30, 4), 64u);  // colour and mask
  EXPECT_EQ(Le(ico, 34, 2), 1u);
  EXPECT_EQ(Le(ico, 36, 2), 32u);
  EXPECT_EQ(Le(ico, 38, 4), 0u);
  EXPECT_EQ(Le(ico, 42, 4), 4096u + 128);
  // Bottom row first, blue green red alpha: the first pixel is (0, 31).
  EXPECT_EQ((std::vector<std::uint8_t>(ico.begin() + 62, ico.begin() + 66)),
            (std::vector<std::uint8_t>{7, 31, 0, 255}));
  // The last colour row is the top row; its first pixel is transparent, and
  // so is the mask's last row's first bit.
  EXPECT_EQ(ico[62 + 31 * 128 + 3], 0);
  EXPECT_EQ(ico[62 + 4096 + 31 * 4], 0x80);
  EXPECT_EQ(ico[62 + 4096], 0);
}

TEST(IconImageTest, DataUrlsAndRefusedPictures) {
  const std::string url = IconToDataUrl(Gradient(16, 16));
  ASSERT_EQ(url.rfind(kIconDataUrlPrefix, 0), 0u);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Base64Decode(url.substr(std::strlen(kIconDataUrlPrefix)), bytes));
  // 16-pixel mask rows are padded to four bytes, as the header says.
  EXPECT_EQ(bytes.size(), 62u + 1024 + 64);
  EXPECT_EQ(Le(bytes, 14, 4), bytes.size() - 22);

  EXPECT_EQ(IconToDataUrl(IconPixels{}), kIconDataUrlPrefix);
  EXPECT_EQ(IconToDataUrl(IconPixels{2, 2, {1, 2, 3}}), kIconDataUrlPrefix);  // too few bytes
  EXPECT_EQ(IconToDataUrl(Gradient(257, 1)), kIconDataUrlPrefix);
}

TEST(IconImageTest, LoadIconTakesTheBytesAsTheyAre) {
  ScopedTempDir dir;
  EXPECT_EQ(LoadIconAsDataUrl(dir.WriteFile("x.ico", "abc")), std::string(kIconDataUrlPrefix) + "YWJj");
  EXPECT_EQ(LoadIconAsDataUrl(dir / "missing.ico"), kIconDataUrlPrefix);
  EXPECT_EQ(LoadIconAsDataUrl(dir.path()), kIconDataUrlPrefix);  // a folder
}

TEST(IconImageTest, ScriptDatesBecomeFileTimes) {
  constexpr std::uint64_t kDay = 864000000000ull;
  constexpr std::uint64_t k1970 = 116444736000000000ull;
  struct Case {
    double date;
    bool ok;
    std::uint64_t file_time;
  } cases[] = {
      {25569.0, true, k1970},                         // 1970-01-01
      {25569.5, true, k1970 + kDay / 2},              // noon
      {0.0, true, k1970 - 25569 * kDay},              // 1899-12-30
      {-1.25, true, k1970 - 25570 * kDay + kDay / 4},  // 1899-12-29 06:00: the fraction counts forward
      {25569.0 + 0.4 / 86400, true, k1970},           // rounded to the second
      {25569.0 + 0.6 / 86400, true, k1970 + 10000000},
      {25569.0 + 86399.6 / 86400, true, k1970 + kDay},  // rounds into the next day
      {-109205.0, true, 0},                           // 1601-01-01
      {-109206.0, false, 0},                          // before FILETIME
      {2958465.0, true, k1970 + (2958465ull - 25569) * kDay},  // 9999-12-31
      {2958466.0, false, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t file_time = 12345;
    EXPECT_EQ(VariantDateToFileTime(c.date, &file_time), c.ok) << c.date;
    if (c.ok) {
      EXPECT_EQ(file_time, c.file_time) << c.date;
    }
  }
  std::uint64_t unused = 0;
  EXPECT_FALSE(VariantDateToFileTime(std::numeric_limits<double>::quiet_NaN(), &unused));
  EXPECT_FALSE(VariantDateToFileTime(std::numeric_limits<double>::infinity(), &unused));
}

TEST(IconImageTest, Base64SecretsCompareAfterOneDecoding) {
  const std::u16string password = EncodeBase64W(u"diary-pass");
  EXPECT_TRUE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pass")));
  EXPECT_FALSE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pasS")));
  EXPECT_FALSE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pass ")));
  EXPECT_TRUE(EqualAfterBase64Decode(u"", u""));
  // Texts that do not decode read as empty.
  EXPECT_TRUE(EqualAfterBase64Decode(u"*", u""));
  EXPECT_FALSE(EqualAfterBase64Decode(u"*", password));
}

}  // namespace
}  // namespace quorvane
