// Icons as the page sees them: "data:image/x-icon;base64," URLs of .ico
// files. Also two small helpers of the Trash listing and the password
// checks: date conversion and a comparison of base64 secrets.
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

// A script date (days since 1899-12-30, the fraction the time of day, for
// negative dates counted forward from the day's start) as a FILETIME, no
// time-zone conversion, rounded to the second. False outside the years
// 1601 to 9999.
bool VariantDateToFileTime(double date, std::uint64_t* file_time);

// Whether two base64 texts, each decoded once as a stored literal, are the
// same text. The units are compared in constant time and the decoded copies
// wiped.
bool EqualAfterBase64Decode(const std::u16string& a, const std::u16string& b);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ICON_IMAGE_H_
