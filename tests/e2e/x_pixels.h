// What a window shows on the screen, read back from the X server, and a
// judgement of whether it shows text rather than one flat colour.
#ifndef VELMORA_TESTS_E2E_X_PIXELS_H_
#define VELMORA_TESTS_E2E_X_PIXELS_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Include this after gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora_e2e {

// A window's pixels as 0xRRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The window's pixels as they are on the screen, read from the root window
// over the window's place: a window the server redirects (backing store,
// compositing) keeps its own contents even while the screen shows something
// else there, so reading the window itself would miss what a person sees.
// nullopt when the window is gone, not viewable or off the screen.
inline std::optional<Picture> ReadPicture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      attributes.width <= 0 || attributes.height <= 0) {
    return std::nullopt;
  }
  const Window root = DefaultRootWindow(display);
  int origin_x = 0, origin_y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, root, 0, 0, &origin_x, &origin_y, &child))
    return std::nullopt;
  XWindowAttributes screen;
  if (!XGetWindowAttributes(display, root, &screen)) return std::nullopt;
  const int left = origin_x < 0 ? 0 : origin_x, top = origin_y < 0 ? 0 : origin_y;
  const int right =
      origin_x + attributes.width > screen.width ? screen.width : origin_x + attributes.width;
  const int bottom =
      origin_y + attributes.height > screen.height ? screen.height : origin_y + attributes.height;
  if (right <= left || bottom <= top) return std::nullopt;
  XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Picture picture{right - left, bottom - top, {}};
  picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return picture;
}

// How a picture looks: how many colours it has, how much of it is its most
// common colour, and how many pixels stand out from that colour as strongly
// as letters do from their background.
struct Look {
  std::size_t colours = 0;
  double background_share = 1.0;
  std::size_t ink = 0;
  std::uint32_t background = 0;
};

inline int Luminance(std::uint32_t rgb) {
  return (299 * static_cast<int>((rgb >> 16) & 0xFF) + 587 * static_cast<int>((rgb >> 8) & 0xFF) +
          114 * static_cast<int>(rgb & 0xFF)) /
         1000;
}

inline Look LookAt(const Picture& picture) {
  Look look;
  if (picture.pixels.empty()) return look;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (std::uint32_t pixel : picture.pixels) ++counts[pixel];
  look.colours = counts.size();
  std::size_t most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      look.background = colour;
    }
  }
  look.background_share = static_cast<double>(most) / static_cast<double>(picture.pixels.size());
  const int background = Luminance(look.background);
  for (std::uint32_t pixel : picture.pixels) {
    if (std::abs(Luminance(pixel) - background) >= 96) ++look.ink;
  }
  return look;
}

// Text on a background: anti-aliased glyphs give many colours and a fair
// number of strongly contrasting pixels; an unpainted window is one colour.
inline bool ShowsText(const Look& look) {
  return look.colours >= 8 && look.background_share < 0.998 && look.ink >= 40;
}

inline std::string Describe(const Look& look) {
  char text[160];
  std::snprintf(text, sizeof(text), "%zu colours, %.1f%% background #%06x, %zu ink pixels",
                look.colours, look.background_share * 100.0, look.background, look.ink);
  return text;
}

// Writes the picture as a binary PPM file (to look at it).
inline void SavePicture(const Picture& picture, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
  for (std::uint32_t pixel : picture.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                  static_cast<unsigned char>(pixel >> 8),
                                  static_cast<unsigned char>(pixel)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_X_PIXELS_H_
