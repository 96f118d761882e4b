// Window commands of the real program under Xvfb, read back by an X client:
// placement and the position answer, size hints and decorations, the
// main-loop tick, the source window; and, with openbox managing the
// windows, maximize, iconify, restore, full screen and keep-above.
#include <cstdio>
#include <thread>

#include "tests/e2e/host_e2e_fixture.h"

// After the test framework: Xlib's macro None would break its headers.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velmora_e2e {
namespace {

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
  EXPECT_TRUE(WaitFor([&] { return MenuAt(234, 120); }, 30s)) << "no menu window at (234, 120)";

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

// What the screens cannot show (1024 x 768 here, no window manager) is
// never asked of the window: a client area of thousands of pixels each way
// would cost the web process gigabytes for its backing store and end it.
// Positions beyond X's 16 bits are clamped too, and the page goes on
// answering.
TEST_F(HostE2eTest, SizesBeyondTheScreensAreClampedAndThePageLives) {
  Start(false);
  struct Case {
    const char* call;
    unsigned width, height;  // the client area then
  };
  const Case cases[] = {
      {R"(["App_SetWindowPosition", 0, 0, 32767, 32767, false])", 1024, 768},
      {R"(["App_SetWindowPosition", 0, 0, 640, 480, false])", 640, 480},
      {R"(["App_SetWindowPosition", 0, 0, 25000, 25000, false])", 1024, 768},
      {R"(["App_SetWindowPositionWithDpi", 0, 0, 30000, 30000])", 1024, 768},
      {R"(["App_SetWindowPosition", 0, 0, 32767, 600, false])", 1024, 600},
      {R"(["App_SetWindowPositionWithoutDpi", 40000, -50000, 800, 100000])", 800, 768},
      {R"(["App_SetWindowPositionWithoutDpi", -40000, 50000, 10, 10])", 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_EQ(Run("call", c.call), "done");
    EXPECT_TRUE(WaitFor(
        [&] {
          const Geometry g = ClientGeometry();
          return g.width == c.width && g.height == c.height;
        },
        30s))
        << ClientGeometry().width << "x" << ClientGeometry().height;
    EXPECT_EQ(Run("position").rfind("pos=", 0), 0u) << "the page stopped answering";
  }

  // A minimum size the screens cannot show is not asked of the window
  // manager either.
  struct MinimumCase {
    const char* call;
    int width, height;  // the minimum size hint then
  };
  const MinimumCase minimums[] = {
      {R"(["App_SetWindowMinSize", 800, 100000])", 800, 768},
      {R"(["App_SetWindowMinSize", 32767, 32767])", 1024, 768},
  };
  for (const MinimumCase& c : minimums) {
    SCOPED_TRACE(c.call);
    ASSERT_EQ(Run("call", c.call), "done");
    XSizeHints hints;
    long supplied = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
          return XGetWMNormalHints(display_, main_window_, &hints, &supplied) &&
                 (hints.flags & PMinSize) && hints.min_width == c.width &&
                 hints.min_height == c.height;
        },
        10s))
        << hints.min_width << "x" << hints.min_height;
  }
  EXPECT_EQ(Run("position").rfind("pos=", 0), 0u) << "the page stopped answering";
}

// At a scale of 2 (GDK_SCALE) the rectangle the page reads back is the X
// server's frame to the pixel, also where the frame is an odd number of
// pixels that GDK's logical pixels, two each, cannot express.
TEST_F(HostE2eTest, PlacementAtScaleTwoReportsTheServersRectangle) {
  program_environment_ = {"GDK_SCALE=2"};
  Start(true);
  const char* calls[] = {
      R"(["App_SetWindowPosition", 11, 21, 400, 300, false])",
      R"(["App_SetWindowPositionWithDpi", 200, 100, 400, 300])",
      R"(["App_SetWindowPositionWithoutDpi", 30, 40, 300, 201])",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    ASSERT_EQ(Run("call", call), "done");
    std::string reported, server;
    EXPECT_TRUE(WaitFor(
        [&] {
          const Geometry frame = FrameGeometry();
          server = "pos=" + std::to_string(frame.x) + "," + std::to_string(frame.y) + "," +
                   std::to_string(frame.width) + "," + std::to_string(frame.height) +
                   ",false,false";
          reported = Run("position");
          return reported == server;
        },
        30s))
        << "reported " << reported << ", the server has " << server;
  }
  // The client size the page gave, in the server's pixels.
  ASSERT_EQ(Run("call", calls[0]), "done");
  EXPECT_TRUE(
      WaitFor([&] { return ClientGeometry().width == 400 && ClientGeometry().height == 300; }, 30s))
      << ClientGeometry().width << "x" << ClientGeometry().height;
}

TEST_F(HostE2eTest, MainLoopTickStartsAndStopsAndViewSourceOpensAWindow) {
  Start(false);
  // The page reports once five ticks came, then counts the ticks that landed
  // after everything the program sent before the timer stopped.
  std::string ticks = Run("tick");
  int late = -1;
  ASSERT_EQ(std::sscanf(ticks.c_str(), "ticked=true;late=%d", &late), 1) << ticks;
  EXPECT_EQ(late, 0);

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
      WaitFor([&] { return Property(main_window_, net_wm_icon, XA_CARDINAL).empty(); }, 30s));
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
  EXPECT_TRUE(WaitFor(program_holds_pointer, 30s));
  KeyCode escape = XKeysymToKeycode(display_, XK_Escape);
  XTestFakeKeyEvent(display_, escape, True, 0);
  XTestFakeKeyEvent(display_, escape, False, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(program_let_go, 30s)) << "Escape did not end the grab";

  ASSERT_EQ(Run("call", R"(["App_SetCapture"])"), "done");
  EXPECT_TRUE(WaitFor(program_holds_pointer, 30s));
  XTestFakeMotionEvent(display_, -1, 100, 100, 0);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XSync(display_, False);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program_holds_pointer()) << "a pressed button keeps the grab";
  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(program_let_go, 30s)) << "the button's release did not end the grab";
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
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }, 30s));

  ASSERT_EQ(Run("call", R"(["App_SetMinimize"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == IconicState; }, 30s)) << WmState();
  // The page of a minimised window may still ask to be brought back.
  ASSERT_EQ(Run("call", R"(["App_SetWindowRestore"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == NormalState; }, 30s)) << WmState();

  ASSERT_EQ(Run("call", R"(["App_SetFullScreen", true])"), "done");
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_FULLSCREEN"); }, 30s));
  ASSERT_EQ(Run("call", R"(["App_SetFullScreen", false])"), "done");
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_FULLSCREEN"); }, 30s));

  ASSERT_EQ(Run("call", R"(["App_AddWindowStyleEx", 136])"), "done");  // topmost, tool window
  EXPECT_TRUE(WaitFor(
      [&] { return HasState("_NET_WM_STATE_ABOVE") && HasState("_NET_WM_STATE_SKIP_TASKBAR"); },
      10s));
  ASSERT_EQ(Run("call", R"(["App_RemoveWindowStyleEx", 8])"), "done");
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_ABOVE"); }, 30s));
}

}  // namespace
}  // namespace velmora_e2e
