#include "windows/capture_image.h"

#include "common/base64.h"

namespace quorvane {

std::optional<std::vector<std::uint8_t>> CropToRgba(const ScreenImage& image, const ScreenRect& area) {
  if (area.empty() || area.left < image.area.left || area.top < image.area.top ||
      area.right > image.area.right || area.bottom > image.area.bottom) {
    return std::nullopt;
  }
  const std::uint64_t width = static_cast<std::uint64_t>(area.width());
  const std::uint64_t height = static_cast<std::uint64_t>(area.height());
  if (image.stride < image.area.width() * 4 ||
      image.pixels.size() < static_cast<std::uint64_t>(image.stride) *
                                static_cast<std::uint64_t>(image.area.height())) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgba(width * height * 4);
  std::uint8_t* out = rgba.data();
  for (std::uint64_t row = 0; row < height; ++row) {
    const std::uint8_t* in = image.pixels.data() +
                             static_cast<std::uint64_t>(area.top - image.area.top + row) *
                                 static_cast<std::uint64_t>(image.stride) +
                             static_cast<std::uint64_t>(area.left - image.area.left) * 4;
    for (std::uint64_t column = 0; column < width; ++column, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  return rgba;
}

std::optional<std::string> CaptureBase64(const ScreenImage& image, const ScreenRect& area) {
  std::optional<std::vector<std::uint8_t>> rgba = CropToRgba(image, area);
  if (!rgba) return std::nullopt;
  std::string text;
  Base64Encode(*rgba, text);
  return text;
}

}  // namespace quorvane
