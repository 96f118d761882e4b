// Icons as the page sees them: "data:image/x-icon;base64," URLs of .ico
// files.
#ifndef VELMORA_COMMON_ICON_IMAGE_H_
#define VELMORA_COMMON_ICON_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

inline constexpr char kIconDataUrlPrefix[] = "data:image/x-icon;base64,";

// An icon's picture: `width` x `height` pixels, rows top first, four bytes
// per pixel in the order red, green, blue, alpha (not premultiplied).
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A one-image .ico file of the icon: 32-bit colour rows (blue, green, red,
// alpha) and a 1-bit mask (set where alpha is 0), both bottom row first.
// False for an empty picture, one over 256 pixels a side, or too few bytes.
bool BuildIcoImage(const IconPixels& icon, std::vector<std::uint8_t>* image);

// The prefix and the base64 of BuildIcoImage; the bare prefix when no image
// can be built.
std::string IconToDataUrl(const IconPixels& icon);

// The prefix and the base64 of the file's bytes as they are (nothing checks
// that they are an icon); the bare prefix when the file cannot be read.
std::string LoadIconAsDataUrl(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ICON_IMAGE_H_
