// The real program under Xvfb on the host test page, read back by an X
// client: its windows, their properties and geometry, and the page's step
// reports; optionally openbox managing the windows.
#ifndef VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_
#define VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora_e2e {

using namespace std::chrono_literals;

class HostE2eTest : public PageStepsTest {
 protected:
  void Start(bool with_window_manager) {
    ConnectAndStartPage("host", "e2e:host:", with_window_manager);
  }

  // The main window's client area on the screen.
  struct Geometry {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
  };
  Geometry ClientGeometry() {
    Geometry geometry;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    XGetGeometry(display_, main_window_, &root, &x, &y, &geometry.width, &geometry.height, &border,
                 &depth);
    XTranslateCoordinates(display_, main_window_, root, 0, 0, &geometry.x, &geometry.y, &child);
    return geometry;
  }

  // The main window's frame on the screen as the X server has it: the
  // window manager's frame window around the client, border included (the
  // client itself without a window manager).
  Geometry FrameGeometry() {
    Window frame = main_window_;
    for (;;) {
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, frame, &root, &parent, &children, &count)) return {};
      if (children != nullptr) XFree(children);
      if (parent == root || parent == 0) break;
      frame = parent;
    }
    Geometry geometry;
    Window root = 0;
    unsigned border = 0, depth = 0;
    XGetGeometry(display_, frame, &root, &geometry.x, &geometry.y, &geometry.width,
                 &geometry.height, &border, &depth);
    if (frame == main_window_) {
      Window child = 0;
      XTranslateCoordinates(display_, frame, root, 0, 0, &geometry.x, &geometry.y, &child);
      return geometry;
    }
    geometry.width += 2 * border;
    geometry.height += 2 * border;
    return geometry;
  }

  bool WaitForGeometry(int x, int y, unsigned width, unsigned height) {
    return WaitFor(
        [&] {
          Geometry g = ClientGeometry();
          return g.x == x && g.y == y && g.width == width && g.height == height;
        },
        10s);
  }

  // A shown override-redirect window (a menu) whose top-left corner is within
  // a few pixels of (x, y) (GTK may keep room for a shadow).
  bool MenuAt(int x, int y) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return false;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
      found = attributes.override_redirect && attributes.map_state == IsViewable &&
              attributes.x <= x && attributes.x >= x - 16 && attributes.y <= y &&
              attributes.y >= y - 16;
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  bool HasState(const char* state) {
    for (long atom : Property(main_window_, Intern("_NET_WM_STATE"), XA_ATOM)) {
      if (static_cast<Atom>(atom) == Intern(state)) return true;
    }
    return false;
  }

  long WmState() {
    std::vector<long> state = Property(main_window_, Intern("WM_STATE"), Intern("WM_STATE"));
    return state.empty() ? -1 : state[0];
  }
};

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_
