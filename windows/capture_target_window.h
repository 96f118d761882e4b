// The window a "capture-window" click would copy: the topmost top-level
// window under the pointer that a user can see and click.
#ifndef VELMORA_WINDOWS_CAPTURE_TARGET_WINDOW_H_
#define VELMORA_WINDOWS_CAPTURE_TARGET_WINDOW_H_

#include <optional>
#include <vector>

#include "platform/screen_capture.h"

namespace quorvane {

// `windows` top first. Skips windows not shown, the desktop and docks,
// windows clicks pass through and fully transparent ones.
std::optional<CaptureWindowInfo> FindCaptureTargetWindow(
    const std::vector<CaptureWindowInfo>& windows, ScreenPoint at);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_CAPTURE_TARGET_WINDOW_H_
