// What the interactive screen capture needs of the display: a picture of the
// screen, an overlay window over every monitor that shows it darkened with
// the current selection and reports the pointer, the top-level windows in
// stacking order, and activating one of them.
#ifndef VELMORA_PLATFORM_SCREEN_CAPTURE_H_
#define VELMORA_PLATFORM_SCREEN_CAPTURE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "common/screen_geometry.h"

namespace quorvane {

// Pixels of a screen area, rows from the top, each pixel 32 bits holding
// 0x00RRGGBB (bytes blue, green, red, unused in memory).
struct ScreenImage {
  ScreenRect area;
  std::int64_t stride = 0;  // bytes per row
  std::vector<std::uint8_t> pixels;
};

enum class CaptureCursor { kArrow, kHand, kCross, kPen };

enum class CaptureButton { kLeft, kRight, kOther };

// A top-level window as the window manager stacks it.
struct CaptureWindowInfo {
  std::uint64_t id = 0;
  ScreenRect frame;  // with the window manager's decorations
  bool viewable = false;
  bool desktop_or_dock = false;    // the desktop background or a panel
  bool input_transparent = false;  // clicks pass through it
  bool fully_transparent = false;  // opacity 0
};

// Events of the overlay window, screen coordinates.
class CaptureOverlayEvents {
 public:
  virtual ~CaptureOverlayEvents() = default;
  virtual void OnPointerMove(ScreenPoint at) = 0;
  virtual void OnButtonPress(CaptureButton button, ScreenPoint at) = 0;
  virtual void OnButtonRelease(CaptureButton button, ScreenPoint at) = 0;
  virtual void OnKeyPress() = 0;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // The root window's pixels of `area`; nullopt when they cannot be read.
  // After `windows_just_hidden`, the windows they uncovered get a moment to
  // draw themselves first.
  virtual std::optional<ScreenImage> GrabScreen(const ScreenRect& area,
                                                bool windows_just_hidden) = 0;

  // Shows the overlay over `area` above every window, drawing `background`
  // (may be empty) under black at 160 of 255, and grabs the pointer and the
  // keyboard for it. The grab ends at a button release, and after a time.
  virtual void ShowOverlay(const ScreenRect& area, const ScreenImage& background,
                           CaptureOverlayEvents& events) = 0;
  virtual void HideOverlay() = 0;
  virtual bool OverlayVisible() const = 0;
  virtual void SetCursor(CaptureCursor cursor) = 0;
  // The selection drawn on the overlay: a hollow frame 8 pixels wide inside
  // `frame`, or a filled outline; ShowNothing removes both.
  virtual void ShowFrame(const ScreenRect& frame) = 0;
  virtual void ShowOutline(const std::vector<ScreenPoint>& vertices) = 0;
  virtual void ShowNothing() = 0;

  // Top first; the overlay itself is not among them.
  virtual std::vector<CaptureWindowInfo> WindowsTopFirst() = 0;
  virtual void ActivateWindow(std::uint64_t id) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_SCREEN_CAPTURE_H_
