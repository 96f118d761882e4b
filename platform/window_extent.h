// The sizes and positions a windowing toolkit can be given. GDK refuses
// native windows wider or taller than 32767 pixels, and the X protocol
// carries positions in 16 bits with sign: a larger value wraps around or
// makes the X server end the client, and the page's process with it.
//
// Every Window implementation (platform/window.h) hands its toolkit sizes and
// positions only through these, in the toolkit's own pixels; the fake does
// the same at scale 1, so what tests read back is what a real window shows.
#ifndef VELMORA_PLATFORM_WINDOW_EXTENT_H_
#define VELMORA_PLATFORM_WINDOW_EXTENT_H_

#include <algorithm>
#include <cstdint>

namespace quorvane {

inline constexpr std::int64_t kToolkitMaxExtent = 32767;
inline constexpr std::int64_t kToolkitMinPosition = -32768;

// A width or height: at least 1, at most kToolkitMaxExtent.
constexpr int ToolkitSize(std::int64_t pixels) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kToolkitMaxExtent));
}

// An x or y coordinate.
constexpr int ToolkitPosition(std::int64_t pixels) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels, kToolkitMinPosition, kToolkitMaxExtent));
}

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WINDOW_EXTENT_H_
