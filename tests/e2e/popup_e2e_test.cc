// Popups of the real program under Xvfb, read back by an X client: the
// popup opens under its name, takes the size and place asked for, shows
// without taking the focus, gets its opacity, relays its events to the main
// page, reports its keys once subclassed, and closes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class PopupE2eTest : public PageStepsTest {
 protected:
  void Start() {
    ConnectAndStartPage("popup", "e2e:popup:", /*with_window_manager=*/false,
                        {{"popup.html", ReadSourceFile("tests/e2e/pages/popup/popup.html")}});
  }

  // Starts the program and opens the popup "p1", hidden.
  void StartWithPopup() {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Run("open"), "created=p1,1,1");
    std::optional<Window> found;
    ASSERT_TRUE(WaitFor([&] { return (found = FindWindow("e2e-popup")).has_value(); }, 20s));
    popup_ = *found;
  }

  // The page reads bare command names.
  std::string Run(const std::string& command) { return RunNext(command); }

  struct Geometry {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    bool viewable = false;
  };
  Geometry GeometryOf(Window window) {
    Geometry g;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes)) {
      g = {attributes.x, attributes.y, static_cast<unsigned>(attributes.width),
           static_cast<unsigned>(attributes.height), attributes.map_state == IsViewable};
    }
    return g;
  }

  Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  Window popup_ = 0;
};

TEST_F(PopupE2eTest, APopupOpensPlacesShowsRelaysAndCloses) {
  ASSERT_NO_FATAL_FAILURE(StartWithPopup());

  EXPECT_EQ(Run("size"), "size=p1,101,50");
  EXPECT_EQ(Run("position"), "pos=p1,30,40");
  EXPECT_FALSE(GeometryOf(popup_).viewable);

  const Window focus_before = Focus();
  EXPECT_EQ(Run("show"), "done");
  EXPECT_TRUE(WaitFor([&] { return GeometryOf(popup_).viewable; }, 30s));
  EXPECT_TRUE(
      WaitFor([&] { return GeometryOf(popup_).x == 30 && GeometryOf(popup_).y == 40; }, 30s))
      << GeometryOf(popup_).x << "," << GeometryOf(popup_).y;
  // A hidden window takes its size when it is shown.
  EXPECT_TRUE(WaitFor(
      [&] {
        Geometry g = GeometryOf(popup_);
        return g.width == 101 && g.height == 50;
      },
      10s))
      << GeometryOf(popup_).width << "x" << GeometryOf(popup_).height;
  XSync(display_, False);
  EXPECT_EQ(Focus(), focus_before) << "showing a popup moved the input focus";

  // A shown popup answers where the move put it.
  EXPECT_EQ(Run("move"), "pos=p1,200,150");
  EXPECT_TRUE(
      WaitFor([&] { return GeometryOf(popup_).x == 200 && GeometryOf(popup_).y == 150; }, 30s));

  EXPECT_EQ(Run("alpha"), "done");
  std::vector<long> opacity;
  EXPECT_TRUE(WaitFor(
      [&] {
        opacity = Property(popup_, Intern("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL);
        return !opacity.empty();
      },
      10s));
  if (!opacity.empty()) {
    const double fraction =
        static_cast<double>(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul) / 0xFFFFFFFFul;
    EXPECT_NEAR(fraction, 128.0 / 255.0, 0.01);
  }

  EXPECT_EQ(Run("relay"), R"(date=2024-3-15;link=[1,2,"c","it's \"q\"\n"])");

  // Return typed into the subclassed popup reaches the main page's relay
  // and the popup's own page.
  EXPECT_EQ(Run("subclass"), "ready");
  XSetInputFocus(display_, popup_, RevertToParent, CurrentTime);
  XSync(display_, False);
  KeyCode code = XKeysymToKeycode(display_, XK_Return);
  XTestFakeKeyEvent(display_, code, True, 0);
  XTestFakeKeyEvent(display_, code, False, 0);
  XSync(display_, False);
  EXPECT_EQ(Report(std::to_string(step_) + "k", 20s), "key=p1,13;page=13,keydown,");

  EXPECT_EQ(Run("close"), "closed=p1;count=1");
  EXPECT_TRUE(WaitFor([&] { return !FindWindow("e2e-popup").has_value(); }, 30s));
}

// A popup shares the main page's web process, which a window of thousands
// of pixels each way would end (its backing store takes gigabytes): sizes
// beyond the screens (1024 x 768 here) are kept within them, and both pages
// go on answering.
TEST_F(PopupE2eTest, HugeSizesAreKeptWithinTheScreensAndThePagesLive) {
  ASSERT_NO_FATAL_FAILURE(StartWithPopup());
  EXPECT_EQ(Run("show"), "done");
  struct Case {
    int width, height;
    unsigned shown_width, shown_height;
  };
  const Case cases[] = {
      {32767, 32767, 1024, 768},
      {30000, 30000, 1024, 768},
      {25000, 25000, 1024, 768},
      {32767, 600, 1024, 600},
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "," + std::to_string(c.height);
    SCOPED_TRACE(size);
    // The page hears the size it asked for, whatever the window became.
    ASSERT_EQ(Run("size:[" + size + "]"), "size=p1," + size);
    EXPECT_TRUE(WaitFor(
        [&] {
          Geometry g = GeometryOf(popup_);
          return g.viewable && g.width == c.shown_width && g.height == c.shown_height;
        },
        30s))
        << GeometryOf(popup_).width << "x" << GeometryOf(popup_).height;
  }
  // The popup's page runs what the main page hands it and relays back.
  EXPECT_EQ(Run("relay"), R"(date=2024-3-15;link=[1,2,"c","it's \"q\"\n"])");
  EXPECT_EQ(Run("close"), "closed=p1;count=1");
}

}  // namespace
}  // namespace velmora_e2e
