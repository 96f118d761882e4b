// The real program under Xvfb on the host test page, read back by an X
// client: its windows, their properties and geometry, and the page's step
// reports; optionally openbox managing the windows.
#ifndef VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_
#define VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/x_properties.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora_e2e {

using namespace std::chrono_literals;

class HostE2eTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (program_) program_->Wait(0ms);
  }

  void Start(bool with_window_manager) {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    display_ = XOpenDisplay(xvfb_.display_name().c_str());
    ASSERT_NE(display_, nullptr);
    if (with_window_manager) {
      window_manager_ = StartWindowManager(display_, xvfb_.display_name());
      ASSERT_TRUE(window_manager_) << "openbox did not start";
    }
    folder_.PackArchive({{"startup.js", PageScript("host")}});
    program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name());
    ASSERT_TRUE(program_->started());
    ASSERT_EQ(Report(0, 60s), "ready");
  }

  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // The 32-bit items of a property (longs, as Xlib hands them).
  std::vector<long> Property(Window window, Atom name, Atom type) {
    return ReadLongProperty(display_, window, name, type);
  }

  std::string Title(Window window) { return ReadWindowTitle(display_, window); }

  // The client window whose title starts with `prefix`, also inside a
  // window manager's frame.
  std::optional<Window> FindWindow(const std::string& prefix) {
    if (Window window = FindWindowTitledAnyway(display_, prefix)) return window;
    return std::nullopt;
  }

  // The page's report for `step`, or what the title was at the deadline.
  std::string Report(int step, std::chrono::milliseconds timeout) {
    return WaitForTitleReport(display_, *program_, "e2e:host:", std::to_string(step), timeout,
                              &main_window_);
  }

  std::string Run(const std::string& command, const std::string& arguments = "[]") {
    SendStep(folder_, ++step_, command + ":" + arguments);
    return Report(step_, 20s);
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

  XvfbServer xvfb_;
  Display* display_ = nullptr;
  std::unique_ptr<DisplayHelper> window_manager_;
  ProgramFolder folder_;
  std::unique_ptr<RunningProgram> program_;
  Window main_window_ = 0;
  int step_ = 0;
};

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_HOST_E2E_FIXTURE_H_
