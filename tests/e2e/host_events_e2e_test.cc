// The main window's events and the pointer commands of the real program
// under Xvfb: raw keyboard and mouse activity seen while another client has
// the focus, a click where the pointer is, the close button, the program's
// own resize loop, and with openbox the window manager's minimize, restore
// and maximize, and keep-above giving way to a full-screen window.
#include <algorithm>
#include <thread>

#include "tests/e2e/host_e2e_fixture.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velmora_e2e {
namespace {

class HostEventsE2eTest : public HostE2eTest {
 protected:
  // Waits until the page's event report for `names` equals `expected`.
  bool WaitForEvents(const std::string& names, const std::string& expected, std::string* last) {
    return WaitFor(
        [&] {
          *last = Run("events", names);
          return *last == expected;
        },
        10s);
  }

  // A plain window of this client at (x, y), shown; it records presses.
  Window OpenTestWindow(int x, int y, unsigned width, unsigned height) {
    Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height,
                                        0, 0, 0xFFFFFF);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;  // placed exactly, also under a window manager
    XChangeWindowAttributes(display_, window, CWOverrideRedirect, &attributes);
    XSelectInput(display_, window, ButtonPressMask | ExposureMask);
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
  }

  void SendClientMessage(Window target, Window about, Atom type, long l0, long l1 = 0,
                         long l2 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    long mask = target == DefaultRootWindow(display_)
                    ? (SubstructureRedirectMask | SubstructureNotifyMask)
                    : NoEventMask;
    XSendEvent(display_, target, False, mask, &event);
    XSync(display_, False);
  }
};

TEST_F(HostEventsE2eTest, RawInputClickAndCloseButton) {
  Start(false);
  ASSERT_EQ(Run("reset"), "done");
  // Another client's window has the focus.
  Window other = OpenTestWindow(600, 400, 200, 200);
  XSetInputFocus(display_, other, RevertToParent, CurrentTime);
  XSync(display_, False);

  // One key typed by XTest: a press and a release, each ending a capture.
  KeyCode key = XKeysymToKeycode(display_, XK_a);
  XTestFakeKeyEvent(display_, key, True, 0);
  XTestFakeKeyEvent(display_, key, False, 0);
  XSync(display_, False);
  std::string last;
  EXPECT_TRUE(WaitForEvents(R"(["onAppHookKeyboard","onAppPreventCapture"])",
                            "onAppHookKeyboard=2;onAppPreventCapture=2;before=", &last))
      << last;

  // Pointer motion, into the other window.
  XTestFakeMotionEvent(display_, -1, 650, 450, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(
      [&] { return Run("events", R"(["onAppHookMouse"])") != "onAppHookMouse=0;before="; }, 30s));

  // The page's click lands where the pointer is, not at its point.
  while (XPending(display_) > 0) {
    XEvent discard;
    XNextEvent(display_, &discard);
  }
  ASSERT_EQ(Run("call", R"(["App_MouseLeftDownUp", 5, 5])"), "done");
  XEvent press{};
  EXPECT_TRUE(WaitFor(
      [&] { return XCheckTypedWindowEvent(display_, other, ButtonPress, &press) == True; }, 30s));
  EXPECT_EQ(press.xbutton.button, 1u);
  EXPECT_EQ(press.xbutton.x, 50);
  EXPECT_EQ(press.xbutton.y, 50);

  // The close button asks the page; the window stays.
  SendClientMessage(main_window_, main_window_, Intern("WM_PROTOCOLS"), Intern("WM_DELETE_WINDOW"),
                    CurrentTime);
  EXPECT_TRUE(WaitForEvents(R"(["onAppClose"])", "onAppClose=1;before=", &last)) << last;
  EXPECT_TRUE(FindWindow("e2e:host:").has_value());
  EXPECT_FALSE(program_->HasExited());
}

TEST_F(HostEventsE2eTest, TheProgramsLoopResizesWhileItHoldsThePointer) {
  Start(false);
  ASSERT_EQ(Run("call", R"(["App_SetWindowPosition", 100, 100, 400, 300, false])"), "done");
  ASSERT_TRUE(WaitForGeometry(100, 100, 400, 300));
  ASSERT_EQ(Run("reset"), "done");

  XTestFakeMotionEvent(display_, -1, 300, 250, 0);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XSync(display_, False);
  ASSERT_EQ(Run("call", R"(["App_SetCapture"])"), "done");
  ASSERT_EQ(Run("call", R"(["App_BeginMoveAndResize", "right-bottom"])"), "done");
  XTestFakeMotionEvent(display_, -1, 350, 280, 0);
  XSync(display_, False);
  EXPECT_TRUE(WaitForGeometry(100, 100, 450, 330))
      << ClientGeometry().width << "x" << ClientGeometry().height;

  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
  std::string last;
  EXPECT_TRUE(
      WaitForEvents(R"(["onAppEndMoveAndResize"])", "onAppEndMoveAndResize=1;before=", &last))
      << last;
}

TEST_F(HostEventsE2eTest, TheWindowManagersStateChangesUnderOpenbox) {
  Start(true);
  ASSERT_EQ(Run("reset"), "done");
  std::string last;

  // The page's minimize is the user's: reported, carried out.
  ASSERT_EQ(Run("call", R"(["App_SetMinimize"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == IconicState; }, 30s)) << WmState();
  EXPECT_TRUE(WaitForEvents(R"(["onAppBeforeSize"])",
                            "onAppBeforeSize=1;before=false,false,true,false,false", &last))
      << last;

  // openbox restores it when asked to activate it: reported, then undone.
  SendClientMessage(DefaultRootWindow(display_), main_window_, Intern("_NET_ACTIVE_WINDOW"), 2,
                    CurrentTime);
  EXPECT_TRUE(WaitForEvents(R"(["onAppBeforeSize"])",
                            "onAppBeforeSize=2;before=true,false,false,false,true", &last))
      << last;
  EXPECT_TRUE(WaitFor([&] { return WmState() == IconicState; }, 30s)) << WmState();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(WmState(), IconicState) << "the window stays iconified";

  // The page restores it.
  ASSERT_EQ(Run("call", R"(["App_SetWindowRestore"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return WmState() == NormalState; }, 30s)) << WmState();

  // A maximize by the window manager is reported and stands.
  const long kAdd = 1;
  SendClientMessage(DefaultRootWindow(display_), main_window_, Intern("_NET_WM_STATE"), kAdd,
                    static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
                    static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")));
  EXPECT_TRUE(WaitForEvents(R"(["onAppBeforeSize"])",
                            "onAppBeforeSize=3;before=false,true,false,false,false", &last))
      << last;
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_MAXIMIZED_VERT"); }, 30s));
}

TEST_F(HostEventsE2eTest, KeepAboveGivesWayToAFullScreenWindowUnderOpenbox) {
  Start(true);
  ASSERT_EQ(Run("call", R"(["App_SetAlwaysOnTop", true])"), "done");
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_ABOVE"); }, 30s));

  // Another program's full-screen window takes the focus.
  Window game = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
  Atom fullscreen = Intern("_NET_WM_STATE_FULLSCREEN");
  XChangeProperty(display_, game, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&fullscreen), 1);
  XMapRaised(display_, game);
  XSync(display_, False);
  SendClientMessage(DefaultRootWindow(display_), game, Intern("_NET_ACTIVE_WINDOW"), 2,
                    CurrentTime);
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_ABOVE"); }, 30s))
      << "keep-above stayed while a full-screen window was active";

  XDestroyWindow(display_, game);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_ABOVE"); }, 30s))
      << "keep-above did not come back";

  // A window that covers the screen without a frame, and says nothing.
  Window cover = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                     DisplayWidth(display_, DefaultScreen(display_)),
                                     DisplayHeight(display_, DefaultScreen(display_)), 0, 0, 0);
  const long kMotifDecorations = 2;
  long motif[5] = {kMotifDecorations, 0, 0, 0, 0};
  Atom motif_hints = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(display_, cover, motif_hints, motif_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);
  XMapRaised(display_, cover);
  XSync(display_, False);
  SendClientMessage(DefaultRootWindow(display_), cover, Intern("_NET_ACTIVE_WINDOW"), 2,
                    CurrentTime);
  EXPECT_TRUE(WaitFor([&] { return !HasState("_NET_WM_STATE_ABOVE"); }, 30s))
      << "keep-above stayed while an undecorated window covered the screen";
  // And the window went behind it.
  auto stacked_below = [&] {
    std::vector<long> order =
        Property(DefaultRootWindow(display_), Intern("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    auto at = [&](Window window) {
      return std::find(order.begin(), order.end(), static_cast<long>(window)) - order.begin();
    };
    return at(main_window_) < at(cover) && at(cover) < static_cast<long>(order.size());
  };
  EXPECT_TRUE(WaitFor(stacked_below, 30s));
  XDestroyWindow(display_, cover);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return HasState("_NET_WM_STATE_ABOVE"); }, 30s));
}

}  // namespace
}  // namespace velmora_e2e
