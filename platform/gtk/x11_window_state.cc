#include "platform/gtk/x11_window_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace quorvane {
namespace {

// The property's 32-bit items (longs in Xlib's form); empty on failure.
template <typename Use>
void ReadWindowList(Display* display, Window window, Atom property, Atom type, Use use) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format,
                         &count, &rest, &data) != Success) {
    return;
  }
  if (data != nullptr && actual_type == type && format == 32) {
    use(reinterpret_cast<const unsigned long*>(data), count);
  }
  if (data != nullptr) XFree(data);
}

}  // namespace

bool IsOtherProgramFullscreen(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  Window active = None;
  ReadWindowList(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                 [&](const unsigned long* items, unsigned long count) {
                   if (count > 0) active = static_cast<Window>(items[0]);
                 });
  if (active == None || gdk_x11_window_lookup_for_display(display, active) != nullptr) return false;
  const Atom fullscreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
  bool found = false;
  gdk_x11_display_error_trap_push(display);  // the window may be gone by now
  ReadWindowList(x, active, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM,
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

}  // namespace quorvane
