#include "platform/gtk/x11_window_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "platform/gtk/x11_properties.h"

namespace quorvane {
namespace {

// The rectangle of `window` on the root: its inside, or with its border.
std::optional<ScreenRect> RectOnRoot(Display* display, Window window, bool with_border) {
  Window root = None, child = None;
  int x = 0, y = 0, left = 0, top = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) ||
      !XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child)) {
    return std::nullopt;
  }
  const int b = with_border ? static_cast<int>(border) : 0;
  return ScreenRect{left - b, top - b, left + static_cast<int>(width) + b,
                    top + static_cast<int>(height) + b};
}

// The ancestor of `window` whose parent is the root; `window` itself when
// nothing lies between.
std::optional<Window> TopAncestor(Display* display, Window window) {
  for (;;) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

std::optional<WindowPlace> ReadPlace(Display* display, Window window) {
  std::optional<ScreenRect> client = RectOnRoot(display, window, false);
  if (!client) return std::nullopt;
  std::optional<ScreenRect> frame;
  ReadLongProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL,
                   [&](const unsigned long* items, unsigned long count) {
                     if (count < 4) return;
                     // left, right, top, bottom
                     frame = ScreenRect{client->left - static_cast<int>(items[0]),
                                        client->top - static_cast<int>(items[2]),
                                        client->right + static_cast<int>(items[1]),
                                        client->bottom + static_cast<int>(items[3])};
                   });
  if (!frame) {
    std::optional<Window> top = TopAncestor(display, window);
    if (!top) return std::nullopt;
    frame = RectOnRoot(display, *top, *top != window);
  }
  if (!frame) return std::nullopt;
  return WindowPlace{*frame, *client};
}

}  // namespace

std::optional<WindowPlace> ReadWindowPlace(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
  GdkDisplay* display = gdk_window_get_display(window);
  gdk_x11_display_error_trap_push(display);  // the window may be gone by now
  std::optional<WindowPlace> place =
      ReadPlace(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window));
  gdk_x11_display_error_trap_pop_ignored(display);
  return place;
}

}  // namespace quorvane
