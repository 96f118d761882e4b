// System information of the real program under Xvfb: the screen's rectangle,
// the start-up time right after start, a file-type icon from the icon theme,
// the X screen saver forced on, and another program's full-screen window
// made active.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class SystemInfoE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    folder_.PackArchive({{"startup.js", ReadSourceFile("tests/e2e/pages/system_info/startup.js")}});
    program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name());
    ASSERT_TRUE(program_->started());
    display_ = XOpenDisplay(xvfb_.display_name().c_str());
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (program_) program_->Wait(0ms);
  }

  std::string Report(int step, std::chrono::milliseconds timeout) {
    DisplayClient client(xvfb_.display_name());
    const std::string prefix = "e2e:sysinfo:" + std::to_string(step) + ":";
    std::string last;
    WaitFor(
        [&] {
          for (const WindowInfo& window : client.TopLevelWindows()) {
            if (window.title.rfind("e2e:sysinfo:", 0) != 0) continue;
            last = window.title;
            if (last.rfind(prefix, 0) == 0) return true;
          }
          return program_->HasExited();
        },
        timeout);
    return last.rfind(prefix, 0) == 0 ? last.substr(prefix.size())
                                      : "<no report; title " + last + ">";
  }

  std::string Run(int step, const std::string& command) {
    folder_.WriteFile("command.txt", std::to_string(step) + ":" + command);
    return Report(step, 20s);
  }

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

  XvfbServer xvfb_;
  ProgramFolder folder_;
  std::unique_ptr<RunningProgram> program_;
  Display* display_ = nullptr;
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
