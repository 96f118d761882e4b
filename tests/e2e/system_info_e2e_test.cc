// System information of the real program under Xvfb: the screen's rectangle,
// the start-up time right after start, a file-type icon from the icon theme,
// the X screen saver forced on, and another program's full-screen window
// made active.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class SystemInfoE2eTest : public PageStepsTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPage("system_info", "e2e:sysinfo:")); }

  // A window of another program, full-screen and marked active on the root
  // (there is no window manager under Xvfb to do either).
  void ShowForeignFullscreenWindow() {
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, 0, 0, 1024, 768, 0, 0, 0);
    Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XMapWindow(display_, window);
    unsigned long active = window;
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&active), 1);
    XSync(display_, False);
  }
};

TEST_F(SystemInfoE2eTest, ScreenStartupIconScreenSaverAndFullscreen) {
  const std::string first = Report(0, 60s);
  // The start-up time is taken when the page's first script runs.
  const auto start_at = first.find("start=");
  ASSERT_NE(start_at, std::string::npos) << first;
  const long startup_ms = std::stol(first.substr(start_at + 6));
  EXPECT_GE(startup_ms, 0);
  EXPECT_LT(startup_ms, 60000);
  EXPECT_NE(
      first.find(
          R"(;screen={"left":0,"top":0,"right":1024,"bottom":768,"width":1024,"height":768})"),
      std::string::npos)
      << first;
  // A 16-pixel, 32-bit, one-image .ico.
  EXPECT_NE(
      first.find(";icon=data:image/x-icon;base64,AAABAAEAEBAAAAEAIA;saver=false;fullscreen=false"),
      std::string::npos)
      << first;

  XForceScreenSaver(display_, ScreenSaverActive);
  XSync(display_, False);
  ShowForeignFullscreenWindow();
  EXPECT_EQ(Run(1, "states"), "saver=true;fullscreen=true");
  XForceScreenSaver(display_, ScreenSaverReset);
  XSync(display_, False);
  EXPECT_EQ(Run(2, "states"), "saver=false;fullscreen=true");
}

}  // namespace
}  // namespace velmora_e2e
