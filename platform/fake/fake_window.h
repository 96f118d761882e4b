// A window that records what was asked of it. Its frame is `frame`; the
// client area is the frame less `border` on the left, right and bottom and
// `title_bar` on top (both 0: no window manager).
#ifndef VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_
#define VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/window_extent.h"

namespace quorvane {

class FakeWindow : public Window {
 public:
  void Show() override { visible = true; ++show_count; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  void PresentFocused() override {
    visible = true;
    iconified = false;
    ++present_count;
  }
  void Maximize() override { maximized = true; visible = true; ++maximize_count; }
  void Unmaximize() override { maximized = false; ++unmaximize_count; }
  bool IsMaximized() const override { return maximized; }
  void Iconify() override { iconified = true; ++iconify_count; }
  void Deiconify() override { iconified = false; ++deiconify_count; }
  bool IsIconified() const override { return iconified; }
  void SetFullscreen(bool value) override { fullscreen = value; ++fullscreen_count; }
  bool IsFullscreen() const override { return fullscreen; }
  void SetOpacity(double value) override { opacity = value; }
  double Opacity() const override { return opacity; }
  void SetTitle(const std::string& text) override { title = text; }
  // Sizes and positions are clamped as a real window clamps what it hands
  // its toolkit (platform/window_extent.h), at scale 1.
  void Move(int new_x, int new_y) override {
    const std::int64_t width = frame.width(), height = frame.height();
    frame.left = ToolkitPosition(new_x);
    frame.top = ToolkitPosition(new_y);
    frame.right = static_cast<int>(frame.left + width);
    frame.bottom = static_cast<int>(frame.top + height);
  }
  void Resize(int width, int height) override {
    frame.right = frame.left + ToolkitSize(width) + 2 * border;
    frame.bottom = frame.top + ToolkitSize(height) + title_bar + border;
  }
  ScreenRect FrameRect() const override { return frame; }
  WindowSize ClientSize() const override {
    return {static_cast<int>(frame.width()) - 2 * border, static_cast<int>(frame.height()) - title_bar - border};
  }
  void SetFrameRect(const ScreenRect& rect) override {
    frame.left = ToolkitPosition(rect.left);
    frame.top = ToolkitPosition(rect.top);
    frame.right = frame.left + ToolkitSize(rect.width());
    frame.bottom = frame.top + ToolkitSize(rect.height());
    frame_rects.push_back(frame);
  }
  void SetHints(const WindowHints& value) override { hints = value; ++hints_count; }
  WindowHints Hints() const override { return hints; }
  void SetSizeLimits(const WindowSizeLimits& value) override {
    size_limits = value;
    for (std::optional<WindowSize>* limit : {&size_limits.min, &size_limits.max}) {
      if (*limit) **limit = {ToolkitSize((*limit)->width), ToolkitSize((*limit)->height)};
    }
  }
  void SetIcon(const IconPixels* value) override {
    icon = value ? std::optional<IconPixels>(*value) : std::nullopt;
    ++icon_count;
  }
  void ShowSystemMenu(ScreenPoint at) override { system_menus.push_back(at); }
  bool GrabPointer() override {
    ++grab_count;
    grabbed = grab_succeeds;
    return grab_succeeds;
  }
  void ReleasePointer() override { grabbed = false; }
  bool HoldsPointer() const override { return grabbed; }
  bool IsPointerButtonDown() const override { return button_down; }
  void BeginManagerDrag(WindowDragEdge edge) override { manager_drags.push_back(edge); }
  std::optional<ScreenRect> VisibleFrameRect() const override { return visible_frame; }
  void LowerBelowActiveWindow() override { ++lower_count; }
  void SetObserver(WindowObserver* value) override { observer = value; }
  bool HasFocus() const override { return focused; }
  void SetTransientFor(Window* value) override { owner = value; }
  void FocusContent() override { ++focus_content_count; content_focused = true; }
  void UnfocusContent() override { ++unfocus_content_count; content_focused = false; }
  // Applied at once unless `hold_moves`: then the report waits for
  // ApplyHeldMoves().
  void MoveAndReport(int x, int y, std::function<void(ScreenPoint)> placed) override {
    Move(x, y);
    if (hold_moves) {
      held_reports.push_back(std::move(placed));
      return;
    }
    placed({frame.left, frame.top});
  }
  void ApplyHeldMoves() {
    std::vector<std::function<void(ScreenPoint)>> reports;
    reports.swap(held_reports);
    for (auto& report : reports) report({frame.left, frame.top});
  }
  void ObserveEvents(WindowEvents value) override { events = std::move(value); ++observe_count; }

  bool visible = false;
  bool maximized = false;
  bool iconified = false;
  bool fullscreen = false;
  int show_count = 0;
  int present_count = 0;
  int maximize_count = 0;
  int unmaximize_count = 0;
  int iconify_count = 0;
  int deiconify_count = 0;
  int fullscreen_count = 0;
  double opacity = 1.0;
  std::string title;
  ScreenRect frame{0, 0, 800, 600};
  int border = 0;
  int title_bar = 0;
  std::vector<ScreenRect> frame_rects;
  WindowHints hints;
  int hints_count = 0;
  WindowSizeLimits size_limits;
  std::optional<IconPixels> icon;
  int icon_count = 0;
  std::vector<ScreenPoint> system_menus;
  bool grab_succeeds = true;
  bool grabbed = false;
  int grab_count = 0;
  bool button_down = false;
  std::vector<WindowDragEdge> manager_drags;
  std::optional<ScreenRect> visible_frame;
  WindowObserver* observer = nullptr;
  bool focused = false;
  int lower_count = 0;
  Window* owner = nullptr;
  bool content_focused = false;
  int focus_content_count = 0;
  int unfocus_content_count = 0;
  bool hold_moves = false;
  std::vector<std::function<void(ScreenPoint)>> held_reports;
  WindowEvents events;
  int observe_count = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_
