// Icons the program writes, read back by GDK's own .ico loader; the image
// nearest the wanted size chosen from a two-image .ico; text that is no icon.
#include "platform/gtk/icon_pixbuf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>

#include "common/base64.h"

namespace quorvane {
namespace {

// One colour, opaque except the top-left pixel, so a lost alpha channel shows up in the checks.
IconPixels Filled(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  IconPixels icon{size, size, {}};
  for (int i = 0; i < size * size; ++i) icon.rgba.insert(icon.rgba.end(), {r, g, b, 255});
  icon.rgba[3] = 0;  // the top-left pixel is transparent
  return icon;
}

// A failed write is recorded but the possibly empty bytes are still returned.
std::vector<std::uint8_t> Ico(const IconPixels& icon) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(BuildIcoImage(icon, &bytes));
  return bytes;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  Base64Encode(bytes, text);
  return text;
}

// Two one-image files joined into one directory of two entries.
std::vector<std::uint8_t> TwoImages(const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b) {
  // Assumes both inputs are one-image files with data at byte 22; in the joined file the first
  // data starts at 6 + 2 * 16 = 38 and the second right after it.
  std::vector<std::uint8_t> out = {0, 0, 1, 0, 2, 0};
  const std::uint32_t first = 6 + 2 * 16;
  const std::uint32_t second = first + static_cast<std::uint32_t>(a.size() - 22);
  for (auto [image, offset] : {std::pair{&a, first}, std::pair{&b, second}}) {
    // Bytes 6..17 are the entry without its offset, which is rewritten for the new layout.
    out.insert(out.end(), image->begin() + 6, image->begin() + 18);
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(offset >> shift));
  }
  out.insert(out.end(), a.begin() + 22, a.end());
  out.insert(out.end(), b.begin() + 22, b.end());
  return out;
}

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel At(GdkPixbuf* pixbuf, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(pixbuf) ? p[3] : 255};
}

TEST(IconPixbufTest, WrittenIconsReadBackThroughGdk) {
  IconPixels icon = Filled(32, 10, 20, 30);
  // Byte 0 of pixel (7, 5) is its red channel.
  icon.rgba[(5 * 32 + 7) * 4] = 200;  // one red pixel at (7, 5)
  const std::string url = IconToDataUrl(icon);
  for (const std::string& text :
       {url, url.substr(std::strlen(kIconDataUrlPrefix)), kIconDataUrlPrefix + url}) {
    GdkPixbuf* pixbuf = IconFromIcoBase64(text, 32, 32);
    ASSERT_NE(pixbuf, nullptr) << text.substr(0, 40);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 32);
    EXPECT_EQ(At(pixbuf, 7, 5), (Pixel{200, 20, 30, 255}));
    EXPECT_EQ(At(pixbuf, 8, 5), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(At(pixbuf, 0, 0).a, 0);
    // The pixels come back as they went in.
    const IconPixels again = PixbufToIconPixels(pixbuf);
    EXPECT_EQ(again.rgba.size(), icon.rgba.size());
    // Comparing data URLs checks the round trip byte for byte.
    EXPECT_EQ(IconToDataUrl(again), url);
    g_object_unref(pixbuf);
  }
}

TEST(IconPixbufTest, TheImageNearestTheWantedSizeIsTaken) {
  const std::vector<std::uint8_t> ico =
      TwoImages(Ico(Filled(32, 0, 0, 255)), Ico(Filled(16, 255, 0, 0)));
  struct Case {
    int size;
    Pixel colour;
  } cases[] = {{16, {255, 0, 0, 255}},
               {32, {0, 0, 255, 255}},
               {20, {255, 0, 0, 255}},
               {48, {0, 0, 255, 255}}};
  for (const Case& c : cases) {
    GdkPixbuf* pixbuf = IconFromIcoBase64(Base64(ico), c.size, c.size);
    ASSERT_NE(pixbuf, nullptr) << c.size;
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), c.size);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), c.size);
    // The centre pixel stays clear of the transparent corner.
    EXPECT_EQ(At(pixbuf, c.size / 2, c.size / 2), c.colour) << c.size;
    g_object_unref(pixbuf);
  }
}

TEST(IconPixbufTest, TextThatIsNoIconGivesNull) {
  std::vector<std::uint8_t> truncated = Ico(Filled(32, 1, 2, 3));
  // 100 bytes still hold the directory but not the image data, so the size check fails.
  truncated.resize(100);
  std::vector<std::uint8_t> wild_offset = Ico(Filled(16, 1, 2, 3));
  // Bytes 18..21 hold the only entry's offset; these writes make it 0x7F0000FF, far past the data.
  wild_offset[18] = 0xFF;
  wild_offset[21] = 0x7F;
  const std::string cases[] = {
      "",
      "not base64 at all!",
      "data:image/x-icon;base64,",
      Base64({'P', 'N', 'G', 0, 0, 0, 0, 0}),
      Base64({0, 0, 1, 0, 0, 0}),  // no images
      Base64({0, 0, 1, 0, 9, 0}),  // more entries than bytes
      Base64(truncated),
      Base64(wild_offset),
  };
  for (const std::string& text : cases) EXPECT_EQ(IconFromIcoBase64(text, 16, 16), nullptr) << text;
  // A zero width is refused even for a valid icon.
  EXPECT_EQ(IconFromIcoBase64(IconToDataUrl(Filled(16, 1, 2, 3)), 0, 16), nullptr);
}

}  // namespace
}  // namespace quorvane
