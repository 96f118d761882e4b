// The screen capture on GTK and X11: the root window read with XGetImage, an
// override-redirect window over every monitor drawn with cairo, the
// top-level windows from _NET_CLIENT_LIST_STACKING (or the root's own order
// without a window manager) and activation by _NET_ACTIVE_WINDOW.
#ifndef VELMORA_PLATFORM_GTK_GTK_SCREEN_CAPTURE_H_
#define VELMORA_PLATFORM_GTK_GTK_SCREEN_CAPTURE_H_

#include <variant>
#include <vector>

#include "platform/screen_capture.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef union _GdkEvent GdkEvent;

namespace quorvane {

class GtkScreenCapture : public ScreenCapture {
 public:
  GtkScreenCapture();
  ~GtkScreenCapture() override;

  GtkScreenCapture(const GtkScreenCapture&) = delete;
  GtkScreenCapture& operator=(const GtkScreenCapture&) = delete;

  std::optional<ScreenImage> GrabScreen(const ScreenRect& area, bool windows_just_hidden) override;
  void ShowOverlay(const ScreenRect& area, const ScreenImage& background,
                   CaptureOverlayEvents& events) override;
  void HideOverlay() override;
  bool OverlayVisible() const override;
  void SetCursor(CaptureCursor cursor) override;
  void ShowFrame(const ScreenRect& frame) override;
  void ShowOutline(const std::vector<ScreenPoint>& vertices) override;
  void ShowNothing() override;
  std::vector<CaptureWindowInfo> WindowsTopFirst() override;
  void ActivateWindow(std::uint64_t id) override;

 private:
  static int OnDraw(GtkWidget*, cairo_t* cr, void* self);
  static int OnEvent(GtkWidget*, GdkEvent* event, void* self);
  static int OnGrabTimeout(void* self);
  void Grab();
  void Ungrab();
  void Redraw();

  GtkWidget* overlay_;
  CaptureOverlayEvents* events_ = nullptr;
  ScreenRect area_;
  std::vector<std::uint8_t> background_pixels_;
  cairo_surface_t* background_ = nullptr;
  std::variant<std::monostate, ScreenRect, std::vector<ScreenPoint>> selection_;
  CaptureCursor cursor_ = CaptureCursor::kArrow;
  bool grabbed_ = false;
  unsigned grab_timeout_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_SCREEN_CAPTURE_H_
