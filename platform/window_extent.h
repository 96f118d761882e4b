// The sizes and positions a windowing toolkit can be given. GDK refuses
// native windows wider or taller than 32767 pixels, and the X protocol
// carries positions in 16 bits with sign: a larger value wraps around or
// makes the X server end the client, and the page's process with it. Well
// below that, a window of thousands of pixels each way costs the web
// process gigabytes for its backing store and ends it: a window's client
// area is kept within what the screens can show (their bounding box, the
// window's frame coming on top), which no page needs more than.
//
// Every Window implementation (platform/window.h) hands its toolkit sizes and
// positions only through these, in the toolkit's own pixels; the fake does
// the same at scale 1, knowing no screens, so what tests read back is what a
// real window shows.
#ifndef VELMORA_PLATFORM_WINDOW_EXTENT_H_
#define VELMORA_PLATFORM_WINDOW_EXTENT_H_

#include <algorithm>
#include <cstdint>

namespace quorvane {

inline constexpr std::int64_t kToolkitMaxExtent = 32767;
inline constexpr std::int64_t kToolkitMinPosition = -32768;

// The largest client width (or height) of a window on screens whose
// bounding box is `screens` wide (or high); `screens` is 0 when no screen is
// known.
constexpr std::int64_t LargestClientExtent(std::int64_t screens) {
  return screens > 0 ? std::min(screens, kToolkitMaxExtent) : kToolkitMaxExtent;
}

// A width or height: at least 1, at most `largest` (itself within
// kToolkitMaxExtent).
constexpr int ToolkitSize(std::int64_t pixels, std::int64_t largest = kToolkitMaxExtent) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, LargestClientExtent(largest)));
}

// An x or y coordinate.
constexpr int ToolkitPosition(std::int64_t pixels) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels, kToolkitMinPosition, kToolkitMaxExtent));
}

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WINDOW_EXTENT_H_
