// A screen for capture tests: every pixel's colour comes from its position,
// the overlay and its selection are recorded, the windows are set by hand.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_SCREEN_CAPTURE_H_
#define VELMORA_PLATFORM_FAKE_FAKE_SCREEN_CAPTURE_H_

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/screen_capture.h"

namespace quorvane {

class FakeScreenCapture : public ScreenCapture {
 public:
  // The colour 0x00RRGGBB the fake screen shows at (x, y).
  static std::uint32_t ColourAt(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) |
           (static_cast<std::uint32_t>(y & 0xFF) << 8) | static_cast<std::uint32_t>((x + y) & 0xFF);
  }

  std::optional<ScreenImage> GrabScreen(const ScreenRect& area, bool) override {
    ++grab_count;
    if (!can_grab) return std::nullopt;
    ScreenImage image;
    image.area = area;
    image.stride = area.width() * 4;
    image.pixels.resize(static_cast<std::size_t>(image.stride * area.height()));
    std::size_t i = 0;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      for (std::int32_t x = area.left; x < area.right; ++x, i += 4) {
        const std::uint32_t colour = ColourAt(x, y);
        image.pixels[i] = static_cast<std::uint8_t>(colour);
        image.pixels[i + 1] = static_cast<std::uint8_t>(colour >> 8);
        image.pixels[i + 2] = static_cast<std::uint8_t>(colour >> 16);
        image.pixels[i + 3] = 0x5A;  // the unused byte: never handed on
      }
    }
    return image;
  }

  void ShowOverlay(const ScreenRect& area, const ScreenImage& background,
                   CaptureOverlayEvents&) override {
    overlay_visible = true;
    overlay_area = area;
    background_has_pixels = !background.pixels.empty();
  }
  void HideOverlay() override { overlay_visible = false; }
  bool OverlayVisible() const override { return overlay_visible; }
  void SetCursor(CaptureCursor value) override { cursor = value; }
  void ShowFrame(const ScreenRect& frame) override { selection = frame; }
  void ShowOutline(const std::vector<ScreenPoint>& vertices) override { selection = vertices; }
  void ShowNothing() override { selection = std::monostate{}; }

  std::vector<CaptureWindowInfo> WindowsTopFirst() override { return windows; }
  void ActivateWindow(std::uint64_t id) override { activated.push_back(id); }

  bool can_grab = true;
  int grab_count = 0;
  bool overlay_visible = false;
  bool background_has_pixels = false;
  ScreenRect overlay_area;
  CaptureCursor cursor = CaptureCursor::kArrow;
  std::variant<std::monostate, ScreenRect, std::vector<ScreenPoint>> selection;
  std::vector<CaptureWindowInfo> windows;
  std::vector<std::uint64_t> activated;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_SCREEN_CAPTURE_H_
