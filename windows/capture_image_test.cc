/*
 * Checks both crop functions against a synthetic image whose every pixel is known from its
 * coordinates. The RGBA crop must hold each pixel's values with alpha 255, and the base64 text
 * must equal encoding that whole crop at once. Empty, out-of-bounds and undersized images must
 * give nothing.
 */
#include "windows/capture_image.h"

#include <gtest/gtest.h>

#include "common/base64.h"

namespace quorvane {
namespace {

// Pixels 0x00RRGGBB with R = x, G = y, B = x + y, over `area`, with a padded
// stride and a nonzero unused byte.
ScreenImage Picture(const ScreenRect& area) {
  ScreenImage image;
  image.area = area;
  // Twelve bytes of padding per row, with every byte prefilled with 0x77, so reading padding or
  // the unused fourth byte would show up as a wrong value.
  image.stride = area.width() * 4 + 12;
  image.pixels.assign(static_cast<std::size_t>(image.stride * area.height()), 0x77);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    for (std::int32_t x = area.left; x < area.right; ++x) {
      std::uint8_t* p = image.pixels.data() + (y - area.top) * image.stride + (x - area.left) * 4;
      // Stored in blue, green, red order, which the crop must turn around.
      p[0] = static_cast<std::uint8_t>(x + y);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x);
    }
  }
  return image;
}

TEST(CaptureImageTest, RgbaWithOpaqueAlphaAndTheSameTextAsTheWholeEncoding) {
  // The image is 25 pixels wide and 20 tall, starting at x = -5, so the crops cover negative
  // coordinates too.
  const ScreenImage image = Picture({-5, 10, 20, 30});
  // Widths that leave 0, 1 and 2 bytes over per row, and both image edges.
  for (const ScreenRect area :
       {ScreenRect{-5, 10, 20, 30}, ScreenRect{0, 12, 1, 13}, ScreenRect{1, 11, 3, 14},
        ScreenRect{-5, 29, 20, 30}, ScreenRect{17, 10, 20, 30}}) {
    SCOPED_TRACE(std::to_string(area.left) + "," + std::to_string(area.top));
    const std::optional<std::vector<std::uint8_t>> rgba = CropToRgba(image, area);
    ASSERT_TRUE(rgba);
    ASSERT_EQ(rgba->size(), static_cast<std::size_t>(area.width() * area.height() * 4));
    for (std::size_t i = 0; i < rgba->size(); i += 4) {
      // Pixel i / 4 of the crop lies at column (i / 4) mod width and row (i / 4) / width of the
      // area.
      const auto x = static_cast<std::int32_t>(area.left + (i / 4) % area.width());
      const auto y = static_cast<std::int32_t>(area.top + (i / 4) / area.width());
      EXPECT_EQ((*rgba)[i], static_cast<std::uint8_t>(x));
      EXPECT_EQ((*rgba)[i + 1], static_cast<std::uint8_t>(y));
      EXPECT_EQ((*rgba)[i + 2], static_cast<std::uint8_t>(x + y));
      EXPECT_EQ((*rgba)[i + 3], 255);
    }
    std::string whole;
    Base64Encode(*rgba, whole);
    EXPECT_EQ(CaptureBase64(image, area), whole);
  }
}

TEST(CaptureImageTest, AreasOutsideThePictureGiveNothing) {
  const ScreenImage image = Picture({0, 0, 10, 10});
  for (const ScreenRect area :
       {ScreenRect{}, ScreenRect{5, 5, 5, 9}, ScreenRect{-1, 0, 3, 3}, ScreenRect{8, 8, 11, 10}}) {
    EXPECT_FALSE(CropToRgba(image, area));
    EXPECT_FALSE(CaptureBase64(image, area));
  }
  ScreenImage truncated = image;
  // The buffer is one byte short of stride × height, so the size check fails although the area
  // fits.
  truncated.pixels.resize(truncated.pixels.size() - 1);
  EXPECT_FALSE(CaptureBase64(truncated, {0, 0, 2, 2}));
}

}  // namespace
}  // namespace quorvane
