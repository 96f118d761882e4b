// Window properties as the end-to-end tests read them back from the X server.
#ifndef VELMORA_TESTS_E2E_X_PROPERTIES_H_
#define VELMORA_TESTS_E2E_X_PROPERTIES_H_

#include <string>
#include <vector>

// Include this after gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora_e2e {

// The 32-bit items of a property (longs, as Xlib hands them); empty when the
// window lacks it or it has another format.
inline std::vector<long> ReadLongProperty(Display* display, Window window, Atom name, Atom type) {
  std::vector<long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 32)
      items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return items;
}

// The visual a window was made with (0 when it is gone), and the screen's
// own: a window of another visual may be kept off the screen by the server.
inline VisualID WindowVisual(Display* display, Window window) {
  XWindowAttributes attributes;
  if (window == 0 || !XGetWindowAttributes(display, window, &attributes)) return 0;
  return XVisualIDFromVisual(attributes.visual);
}

inline VisualID ScreenVisual(Display* display) {
  return XVisualIDFromVisual(DefaultVisual(display, DefaultScreen(display)));
}

// The window's _NET_WM_NAME, "" when it has none.
inline std::string ReadWindowTitle(Display* display, Window window) {
  std::string title;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 65536,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// The first window, depth first from the root, whose _NET_WM_NAME satisfies
// `accept(window, title)`: a client window is found also inside a window
// manager's frame. 0 when there is none.
template <typename Accept>
Window FindWindowWhere(Display* display, const Accept& accept) {
  std::vector<Window> pending = {DefaultRootWindow(display)};
  while (!pending.empty()) {
    Window window = pending.back();
    pending.pop_back();
    if (accept(window, ReadWindowTitle(display, window))) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) XFree(children);
    }
  }
  return 0;
}

// The first shown window whose title starts with `prefix` (is `prefix`, with
// `whole_title`); 0 when there is none.
inline Window FindTitledWindow(Display* display, const std::string& prefix,
                               bool whole_title = false) {
  return FindWindowWhere(display, [&](Window window, const std::string& title) {
    XWindowAttributes attributes;
    return (whole_title ? title == prefix : title.rfind(prefix, 0) == 0) &&
           XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  });
}

// The same, shown or not (a page's hidden main window still carries its
// reports).
inline Window FindWindowTitledAnyway(Display* display, const std::string& prefix) {
  return FindWindowWhere(display, [&](Window, const std::string& title) {
    return title.rfind(prefix, 0) == 0;
  });
}

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_X_PROPERTIES_H_
