#include "platform/gtk/x11_window_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include "platform/gtk/x11_properties.h"

namespace quorvane {
namespace {

// The window manager's active window when it is another program's (no GDK
// window of this process); None otherwise and on other displays.
Window OtherProgramsActiveWindow(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return None;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  Window active = None;
  ReadLongProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                   [&](const unsigned long* items, unsigned long count) {
                     if (count > 0) active = static_cast<Window>(items[0]);
                   });
  if (active == None || gdk_x11_window_lookup_for_display(display, active) != nullptr) return None;
  return active;
}

}  // namespace

bool IsOtherProgramFullscreen(GdkDisplay* display) {
  const Window active = OtherProgramsActiveWindow(display);
  if (active == None) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Atom fullscreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
  bool found = false;
  gdk_x11_display_error_trap_push(display);  // the window may be gone by now
  ReadLongProperty(x, active, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM,
                   [&](const unsigned long* items, unsigned long count) {
                     for (unsigned long i = 0; i < count; ++i)
                       found = found || items[i] == fullscreen;
                   });
  gdk_x11_display_error_trap_pop_ignored(display);
  return found;
}

bool IsScreenSaverOn(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int event_base = 0;
  int error_base = 0;
  if (!XScreenSaverQueryExtension(x, &event_base, &error_base)) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return false;
  const bool on =
      XScreenSaverQueryInfo(x, DefaultRootWindow(x), info) != 0 && info->state == ScreenSaverOn;
  XFree(info);
  return on;
}

bool IsOtherProgramCoveringPrimary(GdkDisplay* display, std::span<const MonitorArea> monitors) {
  const Window active = OtherProgramsActiveWindow(display);
  if (active == None) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);  // the window may be gone by now
  XWindowAttributes attributes;
  int left = 0, top = 0;
  Window child = None;
  bool known = XGetWindowAttributes(x, active, &attributes) != 0 &&
               XTranslateCoordinates(x, active, DefaultRootWindow(x), 0, 0, &left, &top, &child);
  // A frame of the window manager's around it, or a dialog or tool window.
  bool framed = false;
  ReadLongProperty(x, active, XInternAtom(x, "_NET_FRAME_EXTENTS", False), XA_CARDINAL,
                   [&](const unsigned long* items, unsigned long count) {
                     for (unsigned long i = 0; i < count; ++i) framed = framed || items[i] != 0;
                   });
  const Atom not_full_screen[] = {XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False),
                                  XInternAtom(x, "_NET_WM_WINDOW_TYPE_UTILITY", False),
                                  XInternAtom(x, "_NET_WM_WINDOW_TYPE_TOOLBAR", False)};
  ReadLongProperty(x, active, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                   [&](const unsigned long* items, unsigned long count) {
                     for (unsigned long i = 0; i < count; ++i) {
                       for (Atom type : not_full_screen) framed = framed || items[i] == type;
                     }
                   });
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!known || framed) return false;
  // X's root coordinates are physical pixels, as the monitors' are.
  const ScreenRect rect{left, top, left + attributes.width, top + attributes.height};
  std::optional<std::size_t> index = NearestMonitorIndex(rect, monitors);
  if (!index || !monitors[*index].primary) return false;
  return IntersectRects(rect, monitors[*index].bounds) == monitors[*index].bounds;
}

void StackBelowOtherProgramsActiveWindow(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* display = gdk_window_get_display(window);
  const Window active = OtherProgramsActiveWindow(display);
  if (active == None) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(window);
  event.xclient.message_type = XInternAtom(x, "_NET_RESTACK_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the window manager obeys
  event.xclient.data.l[1] = static_cast<long>(active);
  event.xclient.data.l[2] = Below;
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(x);
}

}  // namespace quorvane
