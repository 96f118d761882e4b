/*
 * Crops a rectangle out of a screen image whose pixels are four bytes each, with the first and
 * third bytes swapped into R, G, B and alpha fixed at 255. The result is either a byte vector or
 * base64 text written straight from the image. Both entry points first run the same bounds and
 * buffer-size check, and both convert one row at a time with RowToRgba. CaptureBase64 carries up
 * to two leftover bytes from row to row so that every three-byte group is encoded whole. It hands
 * only the final one or two bytes to Base64Encode, which pads them.
 */
#include "windows/capture_image.h"

#include <cstring>

#include "common/base64.h"

namespace quorvane {
namespace {

// Right and bottom edges are exclusive. Beyond the area check, the stride must hold a full row and
// the buffer must hold every row of the image's area, computed in 64 bits so the product cannot
// overflow.
bool IsInside(const ScreenImage& image, const ScreenRect& area) {
  return !area.empty() && area.left >= image.area.left && area.top >= image.area.top &&
         area.right <= image.area.right && area.bottom <= image.area.bottom &&
         image.stride >= image.area.width() * 4 &&
         image.pixels.size() >= static_cast<std::uint64_t>(image.stride) *
                                    static_cast<std::uint64_t>(image.area.height());
}

// One row of `area` as R, G, B, 255.
void RowToRgba(const ScreenImage& image, const ScreenRect& area, std::uint64_t row,
               std::uint8_t* out) {
  // The offset is computed in 64 bits. For example, with an image area starting at (-5, 10) and
  // the crop at (0, 12), row 0 starts 2 strides in and 5 × 4 = 20 bytes across.
  const std::uint8_t* in = image.pixels.data() +
                           static_cast<std::uint64_t>(area.top - image.area.top + row) *
                               static_cast<std::uint64_t>(image.stride) +
                           static_cast<std::uint64_t>(area.left - image.area.left) * 4;
  const auto width = static_cast<std::uint64_t>(area.width());
  for (std::uint64_t column = 0; column < width; ++column, in += 4, out += 4) {
    // Source bytes are read as blue, green, red and an unused byte, and written as red, green,
    // blue.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = 255;
  }
}

// Encodes whole groups of three bytes; returns past the last character.
char* EncodeGroups(const std::uint8_t* bytes, std::size_t groups, char* out) {
  for (std::size_t i = 0; i < groups; ++i, bytes += 3, out += 4) {
    // The three bytes form one 24-bit value, and each six-bit slice indexes the alphabet.
    const std::uint32_t group = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
    out[0] = kBase64Alphabet[group >> 18];
    out[1] = kBase64Alphabet[group >> 12 & 63];
    out[2] = kBase64Alphabet[group >> 6 & 63];
    out[3] = kBase64Alphabet[group & 63];
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CropToRgba(const ScreenImage& image,
                                                    const ScreenRect& area) {
  if (!IsInside(image, area)) return std::nullopt;
  const auto row_bytes = static_cast<std::uint64_t>(area.width()) * 4;
  const auto height = static_cast<std::uint64_t>(area.height());
  std::vector<std::uint8_t> rgba(row_bytes * height);
  for (std::uint64_t row = 0; row < height; ++row)
    RowToRgba(image, area, row, rgba.data() + row * row_bytes);
  return rgba;
}

// Row by row into the text, so that the RGBA copy of the whole picture is
// never held: at 3840 x 2160 that copy alone is 33 MB.
std::optional<std::string> CaptureBase64(const ScreenImage& image, const ScreenRect& area) {
  if (!IsInside(image, area)) return std::nullopt;
  const auto row_bytes = static_cast<std::uint64_t>(area.width()) * 4;
  const auto height = static_cast<std::uint64_t>(area.height());
  // This is the padded base64 length, ceil(n / 3) × 4. For a 1 × 1 area, 4 bytes give (4 + 2) / 3
  // × 4 = 8 characters.
  std::string text((row_bytes * height + 2) / 3 * 4, '\0');
  char* out = text.data();
  // Room for one converted row plus up to two bytes carried from before.
  std::vector<std::uint8_t> pending(row_bytes + 2);
  std::size_t carried = 0;  // bytes of earlier rows not yet encoded (0 to 2)
  for (std::uint64_t row = 0; row < height; ++row) {
    RowToRgba(image, area, row, pending.data() + carried);
    const std::size_t available = carried + row_bytes;
    const std::size_t groups = available / 3;
    out = EncodeGroups(pending.data(), groups, out);
    // For a one-pixel-wide area, 4 bytes per row: row 0 encodes 1 group and carries 1 byte, row 1
    // has 5 bytes, encodes 1 group and carries 2, and row 2 has 6 bytes, encodes 2 groups and
    // carries 0.
    carried = available - groups * 3;
    std::memmove(pending.data(), pending.data() + groups * 3, carried);
  }
  if (carried > 0) {
    std::string tail;
    Base64Encode(std::span<const std::uint8_t>(pending.data(), carried), tail);
    std::memcpy(out, tail.data(), tail.size());
  }
  return text;
}

}  // namespace quorvane
