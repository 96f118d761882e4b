#include "common/icon_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/base64.h"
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
      icon.rgba.insert(icon.rgba.end(),
                       {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, alpha});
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
  EXPECT_EQ(LoadIconAsDataUrl(dir.WriteFile("x.ico", "abc")),
            std::string(kIconDataUrlPrefix) + "YWJj");
  EXPECT_EQ(LoadIconAsDataUrl(dir / "missing.ico"), kIconDataUrlPrefix);
  EXPECT_EQ(LoadIconAsDataUrl(dir.path()), kIconDataUrlPrefix);  // a folder
}

}  // namespace
}  // namespace quorvane
