// The interactive screen capture: the page names a mode, the user picks with
// the mouse a monitor, a dragged rectangle, a free line or a window, and the
// picked pixels go to the main page as RGBA in base64.
//
// The screen is read once, when the capture starts (the main window hidden
// for that moment when the page asks), and shown darkened on an overlay over
// every monitor; the copy crops that picture, so what the user picks is
// exactly what was shown.
#ifndef VELMORA_WINDOWS_CAPTURE_SESSION_H_
#define VELMORA_WINDOWS_CAPTURE_SESSION_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/screen_capture.h"
#include "platform/window.h"

namespace quorvane {

// The page callbacks of a capture, run in the main page.
class CapturePage {
 public:
  virtual ~CapturePage() = default;
  virtual void BeforeCapture() = 0;
  virtual void CaptureResult(const std::string& mode, std::uint64_t width, std::uint64_t height,
                             const std::string& base64) = 0;
  // After every copy, also one that gave no result.
  virtual void CaptureComplete() = 0;
  virtual void CapturePrevented(const std::string& mode) = 0;
};

inline constexpr char kCaptureMonitor[] = "capture-monitor";
inline constexpr char kCaptureMonitorPart[] = "capture-monitor-part";
inline constexpr char kCaptureFreeLine[] = "capture-monitor-freeline";
inline constexpr char kCaptureWindow[] = "capture-window";

class CaptureSession : public CaptureOverlayEvents {
 public:
  // `main_window` gives the main window, or null when there is none.
  CaptureSession(ScreenCapture& screen, Desktop& desktop, CapturePage& page,
                 std::function<Window*()> main_window);

  // The "CaptureScreen" row. Any mode text is kept; one that names none of
  // the four modes shows the overlay and selects nothing.
  void Start(const std::string& mode, bool whole_monitor, bool hide_main_window, bool activate);

  // Ends a capture (reported even when none runs): the selection goes, the
  // overlay too when `hide_overlay`. Keyboard input anywhere ends a capture
  // this way.
  void PreventCapture(bool hide_overlay);

  // CaptureOverlayEvents.
  void OnPointerMove(ScreenPoint at) override;
  void OnButtonPress(CaptureButton button, ScreenPoint at) override;
  void OnButtonRelease(CaptureButton button, ScreenPoint at) override;
  void OnKeyPress() override;

 private:
  enum class Mode { kMonitor, kMonitorPart, kFreeLine, kWindow, kOther };

  std::optional<ScreenRect> MonitorAt(ScreenPoint at) const;
  void UpdateSelectionFrame(ScreenPoint corner);
  void UpdateFreeLineOutline();
  void AppendFreeLinePoint(ScreenPoint at);
  std::optional<CaptureWindowInfo> TargetAt(ScreenPoint at);
  void CopyArea(const ScreenRect& area, bool then_activate_main);

  ScreenCapture& screen_;
  Desktop& desktop_;
  CapturePage& page_;
  std::function<Window*()> main_window_;

  std::string mode_text_;
  Mode mode_ = Mode::kOther;
  bool whole_monitor_ = true;
  bool keep_main_window_ = false;
  bool activate_ = false;
  bool dragging_ = false;
  ScreenPoint anchor_;
  ScreenRect overlay_area_;
  std::vector<ScreenPoint> free_line_points_;  // relative to the overlay's corner
  std::optional<std::uint64_t> last_hover_window_;
  std::optional<ScreenImage> image_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_CAPTURE_SESSION_H_
