/*
 * Encodes an RGBA picture as a single-image .ico in memory: a 22-byte directory, a 40-byte
 * BITMAPINFOHEADER, bottom-up BGRA colour rows, then a bottom-up 1-bit mask. The data-URL
 * functions put base64 of that image, or of a file's raw bytes, behind kIconDataUrlPrefix.
 */
#include "common/icon_image.h"

#include <cstddef>
#include <span>

#include "common/base64.h"
#include "common/file_system.h"

namespace quorvane {
namespace {

// This is 6 + 16 bytes, and it is also the image offset written into the entry, since the bitmap
// follows directly.
constexpr std::size_t kDirectorySize = 22;   // ICONDIR and one ICONDIRENTRY
constexpr std::size_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER

// Rounds up to a multiple of 4, so 5 becomes 8 and 4 stays 4.
std::size_t Align4(std::size_t bytes) { return (bytes + 3) / 4 * 4; }

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string DataUrl(std::span<const std::uint8_t> bytes) {
  std::string base64;
  Base64Encode(bytes, base64);
  return kIconDataUrlPrefix + base64;
}

}  // namespace

bool BuildIcoImage(const IconPixels& icon, std::vector<std::uint8_t>* image) {
  const int width = icon.width;
  const int height = icon.height;
  // The entry stores each side in one byte, so 256 is the largest side and is written as 0.
  if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (icon.rgba.size() < w * h * 4) return false;
  const std::size_t colour_row = w * 4;
  // The mask's rows are padded to whole 32-bit words, as .ico readers expect.
  const std::size_t mask_row = Align4((w + 7) / 8);
  // For a 32x32 icon this is 32 * 128 = 4096 colour bytes plus 32 * 4 = 128 mask bytes.
  const std::size_t image_bytes = colour_row * h + mask_row * h;

  std::vector<std::uint8_t> out;
  out.reserve(kDirectorySize + kInfoHeaderSize + image_bytes);
  Put16(out, 0);                                    // reserved
  Put16(out, 1);                                    // icon
  Put16(out, 1);                                    // one image
  out.push_back(static_cast<std::uint8_t>(width));  // 256 is written as 0
  out.push_back(static_cast<std::uint8_t>(height));
  out.push_back(0);  // no palette at 32 bits
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, static_cast<std::uint32_t>(kInfoHeaderSize + image_bytes));
  Put32(out, static_cast<std::uint32_t>(kDirectorySize));

  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(width));
  // The bitmap header counts colour and mask rows together, so its height is twice the icon's.
  Put32(out, static_cast<std::uint32_t>(2 * height));  // colour and mask
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, static_cast<std::uint32_t>(image_bytes));
  // The last four header fields, the resolutions and colour counts, stay zero.
  for (int i = 0; i < 4; ++i) Put32(out, 0);

  // row-- > 0 runs row from h-1 down to 0 without wrapping the unsigned counter, which gives the
  // bottom-up order .ico bitmaps use.
  for (std::size_t row = h; row-- > 0;) {
    const std::uint8_t* pixel = icon.rgba.data() + row * colour_row;
    for (std::size_t x = 0; x < w; ++x, pixel += 4) {
      out.insert(out.end(), {pixel[2], pixel[1], pixel[0], pixel[3]});
    }
  }
  for (std::size_t row = h; row-- > 0;) {
    std::vector<std::uint8_t> bits(mask_row, 0);
    const std::uint8_t* pixel = icon.rgba.data() + row * colour_row;
    for (std::size_t x = 0; x < w; ++x) {
      // Set bits mark fully transparent pixels, most significant bit first, so x = 9 sets 0x40 in
      // byte 1.
      if (pixel[x * 4 + 3] == 0) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), bits.begin(), bits.end());
  }
  *image = std::move(out);
  return true;
}

std::string IconToDataUrl(const IconPixels& icon) {
  std::vector<std::uint8_t> image;
  if (!BuildIcoImage(icon, &image)) return kIconDataUrlPrefix;
  return DataUrl(image);
}

std::string LoadIconAsDataUrl(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, &bytes) != kErrorSuccess) return kIconDataUrlPrefix;
  return DataUrl(bytes);
}

}  // namespace quorvane
