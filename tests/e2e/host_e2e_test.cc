// Window commands of the real program under Xvfb, read back by an X client:
// placement and the position answer, size hints and decorations, the
// main-loop tick, the source window; and, with openbox managing the
// windows, maximize, iconify, restore, full screen and keep-above.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// openbox on the test's display, stopped on destruction.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display_name) {
    std::vector<std::string> environment = {"DISPLAY=" + display_name};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "openbox", option = "--sm-disable";
    char* argv[] = {program.data(), option.data(), nullptr};
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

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
      window_manager_ = std::make_unique<WindowManager>(xvfb_.display_name());
      ASSERT_TRUE(window_manager_->started());
      Atom check = Intern("_NET_SUPPORTING_WM_CHECK");
      ASSERT_TRUE(WaitFor(
          [&] { return !Property(DefaultRootWindow(display_), check, XA_WINDOW).empty(); }, 20s))
          << "openbox did not start";
    }
    folder_.PackArchive({{"startup.js", ReadSourceFile("tests/e2e/pages/host/startup.js")}});
    program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name());
    ASSERT_TRUE(program_->started());
    ASSERT_EQ(Report(0, 60s), "ready");
  }

  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // The 32-bit items of a property (longs, as Xlib hands them).
  std::vector<long> Property(Window window, Atom name, Atom type) {
    std::vector<long> items;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      if (format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
      XFree(data);
    }
    return items;
  }

  std::string Title(Window window) {
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, Intern("_NET_WM_NAME"), 0, 4096, False,
                           Intern("UTF8_STRING"), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return title;
  }

  // The client window whose title starts with `prefix`, also inside a
  // window manager's frame.
  std::optional<Window> FindWindow(const std::string& prefix) {
    std::vector<Window> pending = {DefaultRootWindow(display_)};
    while (!pending.empty()) {
      Window window = pending.back();
      pending.pop_back();
      if (Title(window).rfind(prefix, 0) == 0) return window;
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
        pending.insert(pending.end(), children, children + count);
        if (children != nullptr) XFree(children);
      }
    }
    return std::nullopt;
  }

  // The page's report for `step`, or what the title was at the deadline.
  std::string Report(int step, std::chrono::milliseconds timeout) {
    const std::string prefix = "e2e:host:" + std::to_string(step) + ":";
    std::string last;
    WaitFor(
        [&] {
          if (std::optional<Window> window = FindWindow("e2e:host:")) {
            main_window_ = *window;
            last = Title(*window);
          }
          return last.rfind(prefix, 0) == 0 || program_->HasExited();
        },
        timeout);
    return last.rfind(prefix, 0) == 0 ? last.substr(prefix.size())
                                      : "<no report; title " + last + ">";
  }

  std::string Run(const std::string& command, const std::string& arguments = "[]") {
    ++step_;
    folder_.WriteFile("command.txt", std::to_string(step_) + ":" + command + ":" + arguments);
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
  std::unique_ptr<WindowManager> window_manager_;
  ProgramFolder folder_;
  std::unique_ptr<RunningProgram> program_;
  Window main_window_ = 0;
  int step_ = 0;
};

TEST_F(HostE2eTest, PlacementPositionAndHintsWithoutWindowManager) {
  Start(false);
  // Whole pixels up; the page's size is the client size (no decorations here).
  ASSERT_EQ(Run("call", R"(["App_SetWindowPosition", 10.2, 20.7, 640, 480, false])"), "done");
  EXPECT_TRUE(WaitForGeometry(11, 21, 640, 480)) << ClientGeometry().x << "," << ClientGeometry().y;
  EXPECT_EQ(Run("position"), "pos=11,21,640,480,false,false");

  // Over the right edge of the 1024-pixel screen: moved left, size kept.
  ASSERT_EQ(Run("call", R"(["App_SetWindowPositionWithDpi", 500, 100, 800, 300])"), "done");
  EXPECT_TRUE(WaitForGeometry(224, 100, 800, 300));
  // The system menu opens at the point given relative to the window.
  ASSERT_EQ(Run("call", R"(["App_ShowSystemMenu", 10, 20])"), "done");
  EXPECT_TRUE(WaitFor([&] { return MenuAt(234, 120); }, 10s)) << "no menu window at (234, 120)";

  // NaN does nothing.
  ASSERT_EQ(Run("call", R"(["App_SetWindowPositionWithoutDpi", "NaN", 2, 3, 4])"), "done");
  EXPECT_EQ(Run("position"), "pos=224,100,800,300,false,false");

  // Size hints as the window manager reads them.
  ASSERT_EQ(Run("call", R"(["App_SetWindowMinSize", 300, 200])"), "done");
  XSizeHints hints;
  long supplied = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        return XGetWMNormalHints(display_, main_window_, &hints, &supplied) &&
               (hints.flags & PMinSize) && hints.min_width == 300 && hints.min_height == 200;
      },
      10s));
  ASSERT_EQ(Run("call", R"(["App_FixWindowSize", true])"), "done");
  EXPECT_TRUE(WaitFor(
      [&] {
        return XGetWMNormalHints(display_, main_window_, &hints, &supplied) &&
               (hints.flags & PMaxSize) && hints.max_width == 800 && hints.max_height == 300 &&
               hints.min_width == 800 && hints.min_height == 300;
      },
      10s))
      << hints.min_width << "x" << hints.min_height << " " << hints.max_width << "x"
      << hints.max_height;

  // No caption, no sizing border: the Motif hints say so.
  ASSERT_EQ(Run("call", R"(["App_RemoveWindowStyle", 12582912])"), "done");  // WS_CAPTION
  ASSERT_EQ(Run("call", R"(["App_RemoveWindowStyle", 262144])"), "done");    // WS_THICKFRAME
  const long kFunctions = 1, kDecorations = 2, kFunctionResize = 2;
  std::vector<long> motif;
  EXPECT_TRUE(WaitFor(
      [&] {
        motif = Property(main_window_, Intern("_MOTIF_WM_HINTS"), Intern("_MOTIF_WM_HINTS"));
        return motif.size() >= 3 && (motif[0] & kDecorations) && motif[2] == 0 &&
               (motif[0] & kFunctions);
      },
      10s));
  // Every function but resizing: the "all" bit with resize named as the exception.
  if (motif.size() >= 3) {
    EXPECT_EQ(motif[1] & (1 | kFunctionResize), 1 | kFunctionResize);
  }
}

TEST_F(HostE2eTest, MainLoopTickStartsAndStopsAndViewSourceOpensAWindow) {
  Start(false);
  std::string ticks = Run("tick");
  int after = -1;
  ASSERT_EQ(std::sscanf(ticks.c_str(), "ticked=true;after=%d", &after), 1) << ticks;
  // A tick already on its way when the timer stopped may still land.
  EXPECT_LE(after, 1);

  EXPECT_EQ(Run("source"), "done");
  EXPECT_TRUE(WaitFor([&] { return FindWindow("Source of file://").has_value(); }, 20s));
}

TEST_F(HostE2eTest, SetIconGivesTheMainWindowASmallIconAndTextThatIsNoIconRemovesIt) {
  Start(false);
  const Atom net_wm_icon = Intern("_NET_WM_ICON");
  ASSERT_EQ(Run("icon", R"(["good"])"), "done");
  std::vector<long> icon;
  EXPECT_TRUE(WaitFor(
      [&] {
        icon = Property(main_window_, net_wm_icon, XA_CARDINAL);
        return icon.size() >= 2 + 16 * 16;
      },
      10s));
  ASSERT_GE(icon.size(), 2u + 16 * 16);
  EXPECT_EQ(icon[0], 16);
  EXPECT_EQ(icon[1], 16);
  EXPECT_EQ(static_cast<unsigned long>(icon[2 + 8 * 16 + 8]) & 0xFFFFFFFFul,
            0xFFFF0000ul);  // opaque red

  ASSERT_EQ(Run("icon", R"(["bad"])"), "done");
  EXPECT_TRUE(
      WaitFor([&] { return Property(main_window_, net_wm_icon, XA_CARDINAL).empty(); }, 10s));
}

TEST_F(HostE2eTest, CaptureHoldsThePointerUntilAButtonIsReleasedOrEscape) {
  Start(false);
  // Another client can grab the pointer only while the program holds none.
  auto program_holds_pointer = [&] {
    int result = XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask,
                              GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
    return result == AlreadyGrabbed;
  };
  auto program_let_go = [&] { return !program_holds_pointer(); };
  EXPECT_FALSE(program_holds_pointer());

  ASSERT_EQ(Run("call", R"(["App_SetCapture"])"), "done");
  EXPECT_TRUE(WaitFor(program_holds_pointer, 5s));
  KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
  XTestFakeKeyEvent(display_, escape, True, 0);
  XTestFakeKeyEvent(display_, escape, False, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(program_let_go, 5s)) << "Escape did not end the grab";

  ASSERT_EQ(Run("call", R"(["App_SetCapture"])"), "done");
  EXPECT_TRUE(WaitFor(program_holds_pointer, 5s));
  XTestFakeMotionEvent(display_, -1, 100, 100, 0);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XSync(display_, False);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program_holds_pointer()) << "a pressed button keeps the grab";
  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(program_let_go, 5s)) << "the button's release did not end the grab";
}

TEST_F(HostE2eTest, StatesUnderAWindowManager) {
  Start(true);
  ASSERT_EQ(Run("call", R"(["App_SetMaximize"])"), "done");
  EXPECT_TRUE(WaitFor(
      [&] {
        return HasState("_NET_WM_STATE_MAXIMIZED_VERT") && HasState("_NET_WM_STATE_MAXIMIZED_HORZ");
      },
      10s));
  EXPECT_EQ(Run("position").substr(0, 4), "pos=");
  EXPECT_NE(Run("position").find(",true,false"), std::string::npos);
  ASSERT_EQ(Run("call", R"(["App_SetWindowRestore"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s));

  ASSERT_EQ(Run("call", R"(["App_SetMinimize"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == IconicState; }, 10s)) << WmState();
  // The page of a minimised window may still ask to be brought back.
  ASSERT_EQ(Run("call", R"(["App_SetWindowRestore"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == NormalState; }, 10s)) << WmState();

  ASSERT_EQ(Run("call", R"(["App_SetFullScreen", true])"), "done");
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_FULLSCREEN"); }, 10s));
  ASSERT_EQ(Run("call", R"(["App_SetFullScreen", false])"), "done");
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_FULLSCREEN"); }, 10s));

  ASSERT_EQ(Run("call", R"(["App_AddWindowStyleEx", 136])"), "done");  // topmost, tool window
  EXPECT_TRUE(WaitFor(
      [&] { return HasState("_NET_WM_STATE_ABOVE") && HasState("_NET_WM_STATE_SKIP_TASKBAR"); },
      10s));
  ASSERT_EQ(Run("call", R"(["App_RemoveWindowStyleEx", 8])"), "done");
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_ABOVE"); }, 10s));
}

}  // namespace
}  // namespace velmora_e2e
