/*
 * Walks the windows top first and returns a copy of the first one that can take a click and whose
 * frame holds the point. Otherwise it returns nothing.
 */
#include "windows/capture_target_window.h"

namespace quorvane {

std::optional<CaptureWindowInfo> FindCaptureTargetWindow(
    const std::vector<CaptureWindowInfo>& windows, ScreenPoint at) {
  for (const CaptureWindowInfo& window : windows) {
    if (!window.viewable || window.desktop_or_dock || window.input_transparent ||
        window.fully_transparent) {
      continue;
    }
    const ScreenRect& r = window.frame;
    // Right and bottom edges are excluded, like the pixel rectangles elsewhere.
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return window;
  }
  return std::nullopt;
}

}  // namespace quorvane
