/*
 * Runs one interactive capture. Start turns the mode text into a Mode, reads the screen once over
 * the union of all monitors and keeps that image. While reading, it briefly hides a running
 * overlay and, when asked, the main window. It then shows the overlay and the first frame or
 * outline. Pointer, button and key events from the overlay then draw a frame or outline through
 * ScreenCapture. A left press or release calls CopyArea, which crops the kept image and reports
 * BeforeCapture, CaptureResult when there are pixels, then CaptureComplete. PreventCapture and
 * right clicks end the capture without a result. Free-line points are stored relative to the
 * overlay's corner and moved back to screen coordinates for display and copying.
 */
#include "windows/capture_session.h"

#include <algorithm>
#include <utility>

#include "windows/capture_image.h"
#include "windows/capture_outline.h"
#include "windows/capture_target_window.h"

namespace quorvane {
namespace {

// How far the first monitor-mode frame sits inside the monitor's edges, in pixels.
constexpr int kBorderWidth = 8;

// The smallest rectangle covering every monitor's bounds, for example {0,0,640,480} and
// {640,0,1280,480} give {0,0,1280,480}. It starts empty, so the first monitor seeds it instead of
// being unioned with a default rectangle. No monitors give an empty rectangle.
ScreenRect UnionOfMonitors(const std::vector<MonitorArea>& monitors) {
  ScreenRect all;
  for (const MonitorArea& monitor : monitors) {
    if (all.empty()) {
      all = monitor.bounds;
      continue;
    }
    all.left = std::min(all.left, monitor.bounds.left);
    all.top = std::min(all.top, monitor.bounds.top);
    all.right = std::max(all.right, monitor.bounds.right);
    all.bottom = std::max(all.bottom, monitor.bounds.bottom);
  }
  return all;
}

}  // namespace

CaptureSession::CaptureSession(ScreenCapture& screen, Desktop& desktop, CapturePage& page,
                               std::function<Window*()> main_window)
    : screen_(screen), desktop_(desktop), page_(page), main_window_(std::move(main_window)) {}

void CaptureSession::Start(const std::string& mode, bool whole_monitor, bool hide_main_window,
                           bool activate) {
  mode_text_ = mode;
  // Unknown text becomes kOther. mode_text_ still keeps the text exactly as given, because every
  // page report carries it.
  mode_ = mode == kCaptureMonitor       ? Mode::kMonitor
          : mode == kCaptureMonitorPart ? Mode::kMonitorPart
          : mode == kCaptureFreeLine    ? Mode::kFreeLine
          : mode == kCaptureWindow      ? Mode::kWindow
                                        : Mode::kOther;
  whole_monitor_ = whole_monitor;
  keep_main_window_ = !hide_main_window;
  activate_ = activate;
  // Recomputed on every Start, so monitors added or moved between captures are covered.
  overlay_area_ = UnionOfMonitors(desktop_.Monitors());

  // The picture is taken before the overlay covers the screen; a capture
  // started over a running one must not read its own overlay.
  const bool hide_overlay = screen_.OverlayVisible();
  if (hide_overlay) screen_.HideOverlay();
  Window* main = main_window_ ? main_window_() : nullptr;
  // The main window is hidden only when it is shown and overlaps some monitor; a window placed
  // wholly off every monitor stays visible.
  const bool hide_main = !keep_main_window_ && main != nullptr && main->IsVisible() &&
                         IntersectRects(main->FrameRect(), overlay_area_).has_value();
  if (hide_main) main->Hide();
  // The flag tells the grabber that something was just hidden, whether the main window or a
  // previous overlay.
  image_ = screen_.GrabScreen(overlay_area_, hide_main || hide_overlay);
  // Shown again right after the read, so the window is hidden only while the pixels are taken.
  if (hide_main) main->Show();

  // A failed grab still shows the overlay, with an empty image. image_ stays empty, so CopyArea
  // later reports no result.
  screen_.ShowOverlay(overlay_area_, image_ ? *image_ : ScreenImage{}, *this);
  screen_.ShowNothing();
  // Cleared so that in window mode the first hover frames a window even if it was the last one
  // hovered in a previous capture.
  last_hover_window_.reset();
  switch (mode_) {
    case Mode::kMonitor: {
      screen_.SetCursor(CaptureCursor::kHand);
      const std::optional<ScreenPoint> pointer = desktop_.PointerPosition();
      // An unknown pointer position falls back to the origin. With the pointer at {100,100} over
      // {0,0,640,480}, the anchor is {8,8} and the corner {632,472}; kMonitor adds no extra pixel,
      // so the frame is {8,8,632,472}.
      if (const std::optional<ScreenRect> area = MonitorAt(pointer.value_or(ScreenPoint{}))) {
        // The first frame sits inside the monitor by the frame's width.
        anchor_ = {area->left + kBorderWidth, area->top + kBorderWidth};
        UpdateSelectionFrame({area->right - kBorderWidth, area->bottom - kBorderWidth});
      }
      break;
    }
    case Mode::kMonitorPart:
      screen_.SetCursor(CaptureCursor::kCross);
      break;
    case Mode::kFreeLine:
      screen_.SetCursor(CaptureCursor::kPen);
      // No points exist yet, so this clears the selection through the empty-outline path.
      UpdateFreeLineOutline();
      break;
    case Mode::kWindow:
    case Mode::kOther:
      screen_.SetCursor(CaptureCursor::kArrow);
      break;
  }
}

// Clearing dragging_ makes the later left release a no-op. When the overlay is kept, image_ is
// kept too, and a right release later drops both. The report goes out even with no capture
// running, then with empty mode text.
void CaptureSession::PreventCapture(bool hide_overlay) {
  dragging_ = false;
  free_line_points_.clear();
  if (hide_overlay) {
    screen_.HideOverlay();
    image_.reset();
  }
  screen_.ShowNothing();
  page_.CapturePrevented(mode_text_);
}

void CaptureSession::OnPointerMove(ScreenPoint at) {
  switch (mode_) {
    case Mode::kMonitor:
      // Unlike the first frame in Start, moves frame the monitor's full area with no inset.
      if (const std::optional<ScreenRect> area = MonitorAt(at)) {
        anchor_ = {area->left, area->top};
        UpdateSelectionFrame({area->right, area->bottom});
      }
      break;
    case Mode::kMonitorPart:
      if (dragging_) UpdateSelectionFrame(at);
      break;
    case Mode::kFreeLine:
      if (dragging_) AppendFreeLinePoint(at);
      break;
    case Mode::kWindow: {
      const std::optional<CaptureWindowInfo> target = TargetAt(at);
      // The cursor tells the user whether a click would copy something here.
      screen_.SetCursor(target ? CaptureCursor::kHand : CaptureCursor::kArrow);
      if (!target) {
        screen_.ShowNothing();
        last_hover_window_.reset();
      } else if (last_hover_window_ != target->id) {
        anchor_ = {target->frame.left, target->frame.top};
        UpdateSelectionFrame({target->frame.right, target->frame.bottom});
        last_hover_window_ = target->id;
      }
      break;
    }
    case Mode::kOther:
      break;
  }
}

void CaptureSession::OnButtonPress(CaptureButton button, ScreenPoint at) {
  if (button == CaptureButton::kRight) {
    // In the dragging modes the overlay stays until the button's release.
    if (mode_ == Mode::kMonitor || mode_ == Mode::kWindow) PreventCapture(true);
    if (mode_ == Mode::kMonitorPart || mode_ == Mode::kFreeLine) PreventCapture(false);
    return;
  }
  // Middle and other buttons are ignored.
  if (button != CaptureButton::kLeft) return;
  switch (mode_) {
    case Mode::kMonitor:
      // Monitor mode copies on the press itself, with no drag, and does not bring the main window
      // back.
      if (const std::optional<ScreenRect> area = MonitorAt(at)) CopyArea(*area, false);
      break;
    case Mode::kMonitorPart:
      anchor_ = at;
      dragging_ = true;
      // Anchor and corner are the same point, so the first frame is one pixel.
      UpdateSelectionFrame(at);
      break;
    case Mode::kFreeLine:
      dragging_ = true;
      AppendFreeLinePoint(at);
      break;
    case Mode::kWindow: {
      const std::optional<CaptureWindowInfo> target = TargetAt(at);
      if (!target) {
        PreventCapture(true);
        break;
      }
      // Done before the copy, which works on the already grabbed image anyway.
      if (activate_) screen_.ActivateWindow(target->id);
      CopyArea(target->frame, true);
      break;
    }
    case Mode::kOther:
      break;
  }
}

void CaptureSession::OnButtonRelease(CaptureButton button, ScreenPoint at) {
  if (button == CaptureButton::kRight) {
    // What the context-menu request did: the overlay goes, unreported.
    screen_.HideOverlay();
    screen_.ShowNothing();
    image_.reset();
    return;
  }
  // A release with no press on the overlay, or after PreventCapture cleared dragging_, copies
  // nothing.
  if (button != CaptureButton::kLeft || !dragging_) return;
  dragging_ = false;
  if (mode_ == Mode::kMonitorPart) {
    // Both corner pixels belong to the rectangle.
    CopyArea({std::min(at.x, anchor_.x), std::min(at.y, anchor_.y), std::max(at.x, anchor_.x) + 1,
              std::max(at.y, anchor_.y) + 1},
             true);
  } else if (mode_ == Mode::kFreeLine) {
    // Box of the stored points only: the release position is not added. Points
    // {10,10},{20,10},{30,10} give {10,10,31,11}.
    ScreenRect box = PointsBoundingBox(free_line_points_);
    // Cleared before copying, so the next drag starts a new line.
    free_line_points_.clear();
    // The box is overlay-relative; adding the overlay's corner turns it back into screen
    // coordinates for cropping.
    box.left += overlay_area_.left;
    box.right += overlay_area_.left;
    box.top += overlay_area_.top;
    box.bottom += overlay_area_.top;
    CopyArea(box, true);
  }
}

// Any key ends the capture and hides the overlay.
void CaptureSession::OnKeyPress() { PreventCapture(true); }

std::optional<ScreenRect> CaptureSession::MonitorAt(ScreenPoint at) const {
  const std::vector<MonitorArea> monitors = desktop_.Monitors();
  const std::optional<std::size_t> index =
      NearestMonitorIndex(ScreenRect{at.x, at.y, at.x + 1, at.y + 1}, monitors);
  if (!index) return std::nullopt;
  // Example: on the left test monitor, the work area {0,0,640,440} is used instead of the bounds
  // {0,0,640,480} when whole_monitor_ is false.
  return whole_monitor_ ? monitors[*index].bounds : monitors[*index].work_area;
}

void CaptureSession::UpdateSelectionFrame(ScreenPoint corner) {
  // Only monitor-part frames add one pixel, so the frame matches the inclusive rectangle copied on
  // release. Other callers already pass exclusive right and bottom edges.
  const int e = mode_ == Mode::kMonitorPart ? 1 : 0;
  const std::int32_t left = std::min(corner.x, anchor_.x);
  const std::int32_t top = std::min(corner.y, anchor_.y);
  screen_.ShowFrame(
      {left, top, std::max(corner.x, anchor_.x) + e, std::max(corner.y, anchor_.y) + e});
}

void CaptureSession::AppendFreeLinePoint(ScreenPoint at) {
  // Stored relative to the overlay's corner; UpdateFreeLineOutline and the release add the corner
  // back.
  free_line_points_.push_back({at.x - overlay_area_.left, at.y - overlay_area_.top});
  UpdateFreeLineOutline();
}

void CaptureSession::UpdateFreeLineOutline() {
  std::vector<ScreenPoint> outline = FreeLineOutline(free_line_points_);
  // Two points or fewer give an empty outline, so nothing is drawn yet.
  if (outline.empty()) {
    screen_.ShowNothing();
    return;
  }
  for (ScreenPoint& vertex : outline) {
    vertex.x += overlay_area_.left;
    vertex.y += overlay_area_.top;
  }
  screen_.ShowOutline(outline);
}

std::optional<CaptureWindowInfo> CaptureSession::TargetAt(ScreenPoint at) {
  // The window list comes top first, as FindCaptureTargetWindow needs.
  return FindCaptureTargetWindow(screen_.WindowsTopFirst(), at);
}

void CaptureSession::CopyArea(const ScreenRect& area, bool then_activate_main) {
  // The overlay and selection go before any page callback, on every path.
  screen_.HideOverlay();
  screen_.ShowNothing();
  page_.BeforeCapture();
  if (image_) {
    // A window may reach beyond the screen: only the shown part is copied.
    if (const std::optional<ScreenRect> shown = IntersectRects(area, image_->area)) {
      if (std::optional<std::string> base64 = CaptureBase64(*image_, *shown)) {
        page_.CaptureResult(mode_text_, static_cast<std::uint64_t>(shown->width()),
                            static_cast<std::uint64_t>(shown->height()), *base64);
      }
    }
  }
  // Dropped after every copy, so nothing can be copied again until the next Start grabs anew.
  image_.reset();
  page_.CaptureComplete();
  // The main window is presented only when both the caller asks for it and the capture was started
  // with activate.
  if (then_activate_main && activate_) {
    if (Window* main = main_window_ ? main_window_() : nullptr) main->PresentFocused();
  }
}

}  // namespace quorvane
