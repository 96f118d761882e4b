/*
 * Provides the screen-capture overlay on X11. GrabScreen reads a rectangle of the root window as
 * 32-bit pixels. ShowOverlay lays that picture, dimmed, over the same area in a popup window and
 * grabs pointer and keyboard, and the Show* calls draw a frame or polygon selection on it. Overlay
 * input goes to the given CaptureOverlayEvents in physical screen coordinates. A button release, a
 * key press or the timeout drops the grab, and HideOverlay frees the picture. WindowsTopFirst and
 * ActivateWindow read and change the window stack through EWMH properties, or through plain X
 * calls.
 */
#include "platform/gtk/gtk_screen_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "platform/window_extent.h"

namespace quorvane {
namespace {

// Width, in physical pixels, of the white selection band.
constexpr int kBorderWidth = 8;
// About 63% black, painted over the picture to dim it.
constexpr double kOverlayAlpha = 160.0 / 255.0;
// A capture the page forgets must not hold the pointer and keyboard for
// good: the grab ends on its own after this.
constexpr unsigned kGrabTimeoutSeconds = 30;
// 150 ms, in the microseconds g_usleep takes.
constexpr gulong kRepaintPauseUs = 150 * 1000;

// The default GDK display must be an X11 one.
Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The frame's dark edge lines (0x1D, 0x1C, 0x1C).
void SetEdgeColour(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0x1D / 255.0, 0x1C / 255.0, 0x1C / 255.0);
}

// A window property of 32-bit items; empty when it is missing.
std::vector<unsigned long> CardinalProperty(Display* display, ::Window window, const char* name,
                                            Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // Asks for up to 65536 items. Xlib hands 32-bit items back as longs, so each value is read as an
  // unsigned long, and any other format gives an empty result.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False,
                         type, &actual, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// True when any atom of the window's _NET_WM_WINDOW_TYPE equals one of `names`.
bool HasWindowType(Display* display, ::Window window, const char* const* names, std::size_t count) {
  for (unsigned long type : CardinalProperty(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
    for (std::size_t i = 0; i < count; ++i) {
      if (type == XInternAtom(display, names[i], False)) return true;
    }
  }
  return false;
}

// Without the Shape extension, no window counts as input-transparent. A window whose input shape
// has no rectangles lets every click through to what lies below.
bool HasEmptyInputShape(Display* display, ::Window window) {
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(display, &event_base, &error_base)) return false;
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
  if (rects != nullptr) XFree(rects);
  return count == 0;
}

GdkCursor* NewCursor(CaptureCursor cursor) {
  const char* name = "default";
  switch (cursor) {
    case CaptureCursor::kArrow:
      break;
    case CaptureCursor::kHand:
      name = "pointer";
      break;
    case CaptureCursor::kCross:
      name = "crosshair";
      break;
    case CaptureCursor::kPen:
      name = "pencil";
      break;
  }
  GdkCursor* made = gdk_cursor_new_from_name(gdk_display_get_default(), name);
  // Falls back to the theme's default cursor when the named one is missing.
  return made != nullptr ? made : gdk_cursor_new_from_name(gdk_display_get_default(), "default");
}

}  // namespace

// A popup window is placed by the program, not the window manager, and keep-above holds it over
// other windows. App-paintable leaves all painting to OnDraw.
GtkScreenCapture::GtkScreenCapture() : overlay_(gtk_window_new(GTK_WINDOW_POPUP)) {
  // The overlay belongs to this object until the destructor, not to a container.
  g_object_ref_sink(overlay_);
  gtk_widget_set_app_paintable(overlay_, TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(overlay_), TRUE);
  gtk_widget_add_events(overlay_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                      GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(overlay_, "draw", G_CALLBACK(&GtkScreenCapture::OnDraw), this);
  g_signal_connect(overlay_, "event", G_CALLBACK(&GtkScreenCapture::OnEvent), this);
}

GtkScreenCapture::~GtkScreenCapture() {
  // Any grab and its timeout are released first. The handlers are disconnected before destroying,
  // so no callback reaches a half-destroyed object.
  Ungrab();
  g_signal_handlers_disconnect_by_data(overlay_, this);
  gtk_widget_destroy(overlay_);
  g_object_unref(overlay_);
  if (background_ != nullptr) cairo_surface_destroy(background_);
}

std::optional<ScreenImage> GtkScreenCapture::GrabScreen(const ScreenRect& area,
                                                        bool windows_just_hidden) {
  if (area.empty()) return std::nullopt;
  Display* display = XDisplay();
  // Flushes and syncs so that earlier requests, such as hiding windows, reach the server before
  // the pixels are read.
  gdk_display_flush(gdk_display_get_default());
  XSync(display, False);
  // Without a compositor the windows below repaint only when told they are
  // uncovered; give them that moment (as the activation pause elsewhere).
  if (windows_just_hidden) g_usleep(kRepaintPauseUs);
  // An area reaching past the root window makes XGetImage fail; the trapped error leaves image
  // null and the result empty.
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                            static_cast<unsigned>(area.width()),
                            static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  if (image == nullptr) return std::nullopt;
  std::optional<ScreenImage> result;
  // Depth 24 in 32-bit pixels, least significant byte first: blue, green,
  // red, unused, as the image's rows hold them.
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
      image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
    // Example: a 100 by 50 area with 400 bytes a row copies 20000 bytes, and the stride is kept as
    // the server sent it. Any other pixel layout gives no result.
    result.emplace();
    result->area = area;
    result->stride = image->bytes_per_line;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image->data);
    result->pixels.assign(bytes, bytes + static_cast<std::size_t>(image->bytes_per_line) *
                                             static_cast<std::size_t>(image->height));
  }
  XDestroyImage(image);
  return result;
}

void GtkScreenCapture::ShowOverlay(const ScreenRect& area, const ScreenImage& background,
                                   CaptureOverlayEvents& events) {
  events_ = &events;
  area_ = area;
  if (background_ != nullptr) cairo_surface_destroy(background_);
  background_ = nullptr;
  background_pixels_ = background.pixels;
  // The surface reads background_pixels_ in place, so that copy must live until the surface is
  // destroyed. A stride other than cairo's own for the width, such as padded rows, leaves
  // background_ null, and OnDraw then paints black.
  if (!background_pixels_.empty() && background.stride <= INT32_MAX &&
      background.stride == cairo_format_stride_for_width(
                               CAIRO_FORMAT_RGB24, static_cast<int>(background.area.width()))) {
    background_ = cairo_image_surface_create_for_data(
        background_pixels_.data(), CAIRO_FORMAT_RGB24, static_cast<int>(background.area.width()),
        static_cast<int>(background.area.height()), static_cast<int>(background.stride));
  }
  // GTK places windows in logical pixels; the area is in physical ones.
  const int scale = std::max(1, gtk_widget_get_scale_factor(overlay_));
  // Example: an area at 3840,0, 3840 by 2160, on scale 2 moves the window to 1920,0 and sizes it
  // 1920 by 1080.
  gtk_window_move(GTK_WINDOW(overlay_), ToolkitPosition(area.left / scale),
                  ToolkitPosition(area.top / scale));
  gtk_window_resize(GTK_WINDOW(overlay_), ToolkitSize(area.width() / scale),
                    ToolkitSize(area.height() / scale));
  // The overlay is shown first because the cursor and the grab both need its realized GdkWindow,
  // and SetCursor and Grab do nothing without one.
  gtk_widget_show(overlay_);
  gdk_window_raise(gtk_widget_get_window(overlay_));
  SetCursor(cursor_);
  Grab();
  Redraw();
}

void GtkScreenCapture::HideOverlay() {
  Ungrab();
  gtk_widget_hide(overlay_);
  if (background_ != nullptr) cairo_surface_destroy(background_);
  background_ = nullptr;
  // shrink_to_fit gives the screenshot's memory back instead of only emptying the vector. The
  // flush sends the hide and the ungrab to the server at once.
  background_pixels_.clear();
  background_pixels_.shrink_to_fit();
  gdk_display_flush(gdk_display_get_default());
}

bool GtkScreenCapture::OverlayVisible() const { return gtk_widget_get_visible(overlay_); }

void GtkScreenCapture::SetCursor(CaptureCursor cursor) {
  // The cursor is remembered so that ShowOverlay applies it again once the window exists.
  cursor_ = cursor;
  GdkWindow* window = gtk_widget_get_window(overlay_);
  if (window == nullptr) return;
  GdkCursor* made = NewCursor(cursor);
  gdk_window_set_cursor(window, made);
  // The GdkWindow holds its own reference, so ours is dropped.
  if (made != nullptr) g_object_unref(made);
}

void GtkScreenCapture::ShowFrame(const ScreenRect& frame) {
  selection_ = frame;
  Redraw();
}

void GtkScreenCapture::ShowOutline(const std::vector<ScreenPoint>& vertices) {
  selection_ = vertices;
  Redraw();
}

void GtkScreenCapture::ShowNothing() {
  selection_ = std::monostate{};
  Redraw();
}

void GtkScreenCapture::Redraw() {
  // A hidden overlay gets no draw queued; ShowOverlay redraws when it shows.
  if (gtk_widget_get_visible(overlay_)) gtk_widget_queue_draw(overlay_);
}

int GtkScreenCapture::OnDraw(GtkWidget*, cairo_t* cr, void* self) {
  auto* capture = static_cast<GtkScreenCapture*>(self);
  // Drawn in physical pixels, the picture's own.
  const double scale = std::max(1, gtk_widget_get_scale_factor(capture->overlay_));
  // Undoes GTK's scale so that one unit is one physical pixel of the picture.
  cairo_scale(cr, 1 / scale, 1 / scale);
  // SOURCE replaces whatever the window held; the dimming then goes OVER it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (capture->background_ != nullptr) {
    cairo_set_source_surface(cr, capture->background_, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(cr, 0, 0, 0, kOverlayAlpha);
  cairo_paint(cr);

  // Selections come in screen coordinates: with the area at x 1920, a frame at x 2000 is drawn 80
  // pixels in.
  cairo_translate(cr, -capture->area_.left, -capture->area_.top);
  if (const auto* frame = std::get_if<ScreenRect>(&capture->selection_)) {
    const double x = frame->left, y = frame->top;
    const double w = static_cast<double>(frame->width()), h = static_cast<double>(frame->height());
    // A white band 8 pixels wide with a dark line on both edges.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, x, y, w, h);
    // Only a frame wider and taller than 16 pixels gets the inner hole; a smaller one fills solid
    // white.
    if (w > 2 * kBorderWidth && h > 2 * kBorderWidth) {
      cairo_rectangle(cr, x + kBorderWidth, y + kBorderWidth, w - 2 * kBorderWidth,
                      h - 2 * kBorderWidth);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    SetEdgeColour(cr);
    cairo_set_line_width(cr, 1);
    // Half-pixel offsets put the 1-pixel lines on pixel centres, along the band's outer and inner
    // edges.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    if (w > 2 * kBorderWidth && h > 2 * kBorderWidth) {
      cairo_rectangle(cr, x + kBorderWidth - 0.5, y + kBorderWidth - 0.5, w - 2 * kBorderWidth + 1,
                      h - 2 * kBorderWidth + 1);
    }
    cairo_stroke(cr);
  } else if (const auto* outline = std::get_if<std::vector<ScreenPoint>>(&capture->selection_)) {
    // The first line_to starts the path at the first vertex. Winding fill keeps the parts where
    // the outline crosses itself filled.
    for (const ScreenPoint& vertex : *outline) cairo_line_to(cr, vertex.x, vertex.y);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    SetEdgeColour(cr);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // TRUE stops any further drawing of the window.
  return TRUE;
}

int GtkScreenCapture::OnEvent(GtkWidget*, GdkEvent* event, void* self) {
  auto* capture = static_cast<GtkScreenCapture*>(self);
  // Before the first ShowOverlay nothing listens, so GTK handles the event.
  if (capture->events_ == nullptr) return FALSE;
  CaptureOverlayEvents& events = *capture->events_;
  const double scale = std::max(1, gtk_widget_get_scale_factor(capture->overlay_));
  // Root coordinates are logical, and scaling gives physical screen points: 960.5 at scale 2
  // becomes 1921.
  auto point = [scale](double x, double y) {
    return ScreenPoint{static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
  };
  auto button_of = [](unsigned number) {
    return number == 1   ? CaptureButton::kLeft
           : number == 3 ? CaptureButton::kRight
                         : CaptureButton::kOther;
  };
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
      events.OnPointerMove(point(event->motion.x_root, event->motion.y_root));
      return TRUE;
    case GDK_BUTTON_PRESS:
      events.OnButtonPress(button_of(event->button.button),
                           point(event->button.x_root, event->button.y_root));
      return TRUE;
    case GDK_BUTTON_RELEASE:
      // Any release ends the grab, so a stuck button can never keep the
      // desktop locked.
      capture->Ungrab();
      events.OnButtonRelease(button_of(event->button.button),
                             point(event->button.x_root, event->button.y_root));
      return TRUE;
    case GDK_KEY_PRESS:
      // The grab ends before the listener hears of the key, whichever key it was.
      capture->Ungrab();
      events.OnKeyPress();
      return TRUE;
    default:
      return FALSE;
  }
}

void GtkScreenCapture::Grab() {
  GdkWindow* window = gtk_widget_get_window(overlay_);
  // With no window yet, or with a grab already held, nothing is done, so a second timeout is never
  // added.
  if (window == nullptr || grabbed_) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkCursor* cursor = NewCursor(cursor_);
  grabbed_ = gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL, TRUE, cursor, nullptr, nullptr,
                           nullptr) == GDK_GRAB_SUCCESS;
  if (cursor != nullptr) g_object_unref(cursor);
  if (grabbed_) {
    grab_timeout_ =
        g_timeout_add_seconds(kGrabTimeoutSeconds, &GtkScreenCapture::OnGrabTimeout, this);
  }
}

void GtkScreenCapture::Ungrab() {
  // The timeout is removed even when no grab is held.
  if (grab_timeout_ != 0) g_source_remove(grab_timeout_);
  grab_timeout_ = 0;
  if (!grabbed_) return;
  grabbed_ = false;
  gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
}

int GtkScreenCapture::OnGrabTimeout(void* self) {
  auto* capture = static_cast<GtkScreenCapture*>(self);
  // The id is cleared before Ungrab because returning G_SOURCE_REMOVE removes this source itself.
  capture->grab_timeout_ = 0;
  capture->Ungrab();
  return G_SOURCE_REMOVE;
}

std::vector<CaptureWindowInfo> GtkScreenCapture::WindowsTopFirst() {
  Display* display = XDisplay();
  const ::Window root = DefaultRootWindow(display);
  std::vector<::Window> bottom_first;
  // The window manager's stacking list runs bottom to top. Without it, the root's children from
  // XQueryTree, also bottom first, are used instead.
  for (unsigned long id : CardinalProperty(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    bottom_first.push_back(id);
  }
  if (bottom_first.empty()) {
    ::Window root_return = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root_return, &parent, &children, &count) &&
        children != nullptr) {
      bottom_first.assign(children, children + count);
      XFree(children);
    }
  }
  GdkWindow* overlay_window = gtk_widget_get_window(overlay_);
  // 0 when the overlay is not realized; no X window has id 0.
  const ::Window overlay = overlay_window != nullptr ? GDK_WINDOW_XID(overlay_window) : 0;
  static const char* const kSkippedTypes[] = {"_NET_WM_WINDOW_TYPE_DESKTOP",
                                              "_NET_WM_WINDOW_TYPE_DOCK"};

  std::vector<CaptureWindowInfo> windows;
  gdk_x11_display_error_trap_push(gdk_display_get_default());  // windows may go meanwhile
  // Reverse order gives the topmost window first, and the overlay itself is left out.
  for (auto it = bottom_first.rbegin(); it != bottom_first.rend(); ++it) {
    if (*it == overlay) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, *it, &attributes)) continue;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, *it, root, 0, 0, &x, &y, &child)) continue;
    CaptureWindowInfo info;
    info.id = *it;
    info.viewable = attributes.map_state == IsViewable;
    info.frame = {x, y, x + attributes.width, y + attributes.height};
    const std::vector<unsigned long> extents =
        CardinalProperty(display, *it, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Example: a window at 100,50, 800 by 600, with extents 1, 1, 30, 1 gets the frame from 99,20
    // to 901,651.
    if (extents.size() == 4) {  // left, right, top, bottom
      info.frame.left -= static_cast<std::int32_t>(extents[0]);
      info.frame.right += static_cast<std::int32_t>(extents[1]);
      info.frame.top -= static_cast<std::int32_t>(extents[2]);
      info.frame.bottom += static_cast<std::int32_t>(extents[3]);
    }
    info.desktop_or_dock = HasWindowType(display, *it, kSkippedTypes, 2);
    info.input_transparent = HasEmptyInputShape(display, *it);
    const std::vector<unsigned long> opacity =
        CardinalProperty(display, *it, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
    // Only the low 32 bits count, as unsigned long may be wider; an opacity of 0 marks the window
    // fully transparent.
    info.fully_transparent = !opacity.empty() && (opacity[0] & 0xFFFFFFFFu) == 0;
    windows.push_back(info);
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  return windows;
}

void GtkScreenCapture::ActivateWindow(std::uint64_t id) {
  Display* display = XDisplay();
  const ::Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  // When a window manager advertises itself through _NET_SUPPORTING_WM_CHECK, it is asked to
  // activate the window. Without one, the window is raised and focused directly.
  if (!CardinalProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(id);
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XRaiseWindow(display, static_cast<::Window>(id));
    XSetInputFocus(display, static_cast<::Window>(id), RevertToParent, CurrentTime);
  }
  // Syncing inside the trap makes errors from a vanished window arrive before the pop, where they
  // are ignored.
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
}

}  // namespace quorvane
