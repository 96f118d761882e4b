/*
 * Drives CaptureSession against fakes: two monitors side by side, a main window, and a page that
 * logs each callback as a string. Each test calls Start and overlay events, then checks the fake
 * screen's overlay, cursor and selection and the logged calls. Results are checked by decoding the
 * base64 and comparing it with the fake screen's known colours over the copied area.
 */
#include "windows/capture_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base64.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_screen_capture.h"
#include "platform/fake/fake_window.h"

namespace quorvane {
namespace {

class RecordingPage : public CapturePage {
 public:
  void BeforeCapture() override { calls.push_back("before"); }
  void CaptureResult(const std::string& mode, std::uint64_t width, std::uint64_t height,
                     const std::string& base64) override {
    calls.push_back("result " + mode + " " + std::to_string(width) + "x" + std::to_string(height));
    last_base64 = base64;
  }
  void CaptureComplete() override { calls.push_back("complete"); }
  void CapturePrevented(const std::string& mode) override { calls.push_back("prevented " + mode); }

  // Returns the calls so far and empties the log, so each check sees only what happened since the
  // last one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  std::string last_base64;
};

// R, G, B, 255 of the fake screen over `area`.
std::vector<std::uint8_t> ExpectedRgba(const ScreenRect& area) {
  std::vector<std::uint8_t> bytes;
  // Row by row from top, left to right within a row, with exclusive right and bottom edges, the
  // order the copied pixels are expected in.
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    for (std::int32_t x = area.left; x < area.right; ++x) {
      const std::uint32_t colour = FakeScreenCapture::ColourAt(x, y);
      // Bits 16 to 23 of the colour give red, bits 8 to 15 green, the low byte blue; alpha is
      // always 255.
      bytes.insert(bytes.end(),
                   {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour), 255});
    }
  }
  return bytes;
}

std::vector<std::uint8_t> Decoded(const std::string& base64) {
  std::vector<std::uint8_t> bytes;
  // A bad decode fails the test but still returns what was decoded.
  EXPECT_TRUE(Base64Decode(base64, bytes));
  return bytes;
}

// Two monitors side by side; the left one has a panel at its bottom.
class CaptureSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The left monitor's work area {0,0,640,440} is 40 pixels shorter than its bounds.
    desktop.SetMonitors({{{0, 0, 640, 480}, {0, 0, 640, 440}, 1.0, true},
                         {{640, 0, 1280, 480}, {640, 0, 1280, 480}, 1.0, false}});
    // The pointer starts over the left monitor, so monitor mode's first frame lands there.
    desktop.SetPointer(ScreenPoint{100, 100});
    // The main window straddles both monitors, so it overlaps the overlay area.
    main.frame = {500, 300, 700, 400};
    main.visible = true;
  }

  FakeDesktop desktop;
  FakeScreenCapture screen;
  FakeWindow main;
  RecordingPage page;
  CaptureSession session{screen, desktop, page, [this] { return &main; }};
};

TEST_F(CaptureSessionTest, MonitorModeFramesTheMonitorUnderThePointerAndCopiesIt) {
  session.Start("capture-monitor", true, false, false);
  EXPECT_TRUE(screen.overlay_visible);
  // The overlay covers the union of both monitors.
  EXPECT_EQ(screen.overlay_area, (ScreenRect{0, 0, 1280, 480}));
  EXPECT_EQ(screen.cursor, CaptureCursor::kHand);
  // The first frame lies inside the monitor by the frame's width.
  EXPECT_EQ(std::get<ScreenRect>(screen.selection), (ScreenRect{8, 8, 632, 472}));
  session.OnPointerMove({700, 10});
  // After a move, the frame is the right monitor's full area with no inset.
  EXPECT_EQ(std::get<ScreenRect>(screen.selection), (ScreenRect{640, 0, 1280, 480}));

  session.OnButtonPress(CaptureButton::kLeft, {700, 10});
  EXPECT_EQ(page.Take(),
            (std::vector<std::string>{"before", "result capture-monitor 640x480", "complete"}));
  EXPECT_EQ(Decoded(page.last_base64), ExpectedRgba({640, 0, 1280, 480}));
  EXPECT_FALSE(screen.overlay_visible);
  // The selection is cleared by the copy.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(screen.selection));
}

TEST_F(CaptureSessionTest, MonitorModeWithoutWholeMonitorCopiesTheWorkArea) {
  session.Start("capture-monitor", false, false, false);
  session.OnButtonPress(CaptureButton::kLeft, {5, 5});
  EXPECT_EQ(page.Take(),
            (std::vector<std::string>{"before", "result capture-monitor 640x440", "complete"}));
  EXPECT_EQ(Decoded(page.last_base64), ExpectedRgba({0, 0, 640, 440}));
}

TEST_F(CaptureSessionTest, RectanglesIncludeBothCornersWhicheverWayTheyAreDragged) {
  struct Case {
    ScreenPoint press, release;
    ScreenRect area;
  };
  const Case cases[] = {
      {{10, 20}, {14, 22}, {10, 20, 15, 23}},
      {{14, 22}, {10, 20}, {10, 20, 15, 23}},
      {{14, 20}, {10, 22}, {10, 20, 15, 23}},
      {{300, 300}, {300, 300}, {300, 300, 301, 301}},  // a click: one pixel
      {{630, 5}, {650, 6}, {630, 5, 651, 7}},          // across both monitors
  };
  for (const Case& c : cases) {
    // Restarted each time because the previous copy hid the overlay and dropped the image.
    session.Start("capture-monitor-part", true, false, false);
    EXPECT_EQ(screen.cursor, CaptureCursor::kCross);
    session.OnButtonPress(CaptureButton::kLeft, c.press);
    session.OnPointerMove(c.release);
    EXPECT_EQ(std::get<ScreenRect>(screen.selection), c.area);
    session.OnButtonRelease(CaptureButton::kLeft, c.release);
    const std::string size = std::to_string(c.area.width()) + "x" + std::to_string(c.area.height());
    EXPECT_EQ(page.Take(), (std::vector<std::string>{
                               "before", "result capture-monitor-part " + size, "complete"}));
    EXPECT_EQ(Decoded(page.last_base64), ExpectedRgba(c.area));
  }
}

TEST_F(CaptureSessionTest, AReleaseWithoutAPressOnTheOverlayCopiesNothing) {
  session.Start("capture-monitor-part", true, false, false);
  session.OnButtonRelease(CaptureButton::kLeft, {40, 40});
  EXPECT_TRUE(page.Take().empty());
  // The release does nothing, so the capture keeps running.
  EXPECT_TRUE(screen.overlay_visible);
}

TEST_F(CaptureSessionTest, RightClickEndsEveryMode) {
  struct Case {
    std::string mode;
    std::vector<std::string> on_press;
    bool overlay_after_press;
  };
  // Monitor and window modes end on the press and hide the overlay. The dragging modes report on
  // the press but keep the overlay until the release. An unknown mode reports nothing. Every
  // release hides the overlay silently.
  const Case cases[] = {
      {"capture-monitor", {"prevented capture-monitor"}, false},
      {"capture-monitor-part", {"prevented capture-monitor-part"}, true},
      {"capture-monitor-freeline", {"prevented capture-monitor-freeline"}, true},
      {"capture-window", {"prevented capture-window"}, false},
      {"no such mode", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    session.Start(c.mode, true, false, false);
    session.OnButtonPress(CaptureButton::kRight, {50, 50});
    EXPECT_EQ(page.Take(), c.on_press);
    EXPECT_EQ(screen.overlay_visible, c.overlay_after_press);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(screen.selection));
    session.OnButtonRelease(CaptureButton::kRight, {50, 50});
    EXPECT_FALSE(screen.overlay_visible);
    EXPECT_TRUE(page.Take().empty());
  }
}

TEST_F(CaptureSessionTest, AKeyEndsTheCaptureAndIsReportedEvenWithoutOne) {
  session.OnKeyPress();
  // No capture has run, so the mode text in the report is empty.
  EXPECT_EQ(page.Take(), (std::vector<std::string>{"prevented "}));
  session.Start("no such mode", true, false, false);
  // In an unknown mode, left presses and moves change nothing.
  session.OnButtonPress(CaptureButton::kLeft, {5, 5});
  session.OnPointerMove({6, 6});
  EXPECT_TRUE(page.Take().empty());
  session.PreventCapture(true);
  EXPECT_EQ(page.Take(), (std::vector<std::string>{"prevented no such mode"}));
  EXPECT_FALSE(screen.overlay_visible);
}

TEST_F(CaptureSessionTest, TheMainWindowIsHiddenOnlyWhileTheScreenIsRead) {
  // Records, at the moment of the grab, whether the main window and overlay were visible and what
  // the session said was just hidden.
  class WatchingScreen : public FakeScreenCapture {
   public:
    explicit WatchingScreen(FakeWindow& window) : window_(window) {}
    std::optional<ScreenImage> GrabScreen(const ScreenRect& area,
                                          bool windows_just_hidden) override {
      main_visible_at_grab = window_.visible;
      overlay_at_grab = overlay_visible;
      told_hidden = windows_just_hidden;
      return FakeScreenCapture::GrabScreen(area, windows_just_hidden);
    }
    bool main_visible_at_grab = true;
    bool told_hidden = false;
    bool overlay_at_grab = false;

   private:
    FakeWindow& window_;
  };
  WatchingScreen watching(main);
  CaptureSession hiding(watching, desktop, page, [this] { return &main; });

  hiding.Start("capture-monitor", true, /*hide_main_window=*/true, false);
  EXPECT_FALSE(watching.main_visible_at_grab);
  EXPECT_TRUE(watching.told_hidden);
  EXPECT_TRUE(main.visible);

  // Clears the overlay left by the first Start, so the second grab has nothing to hide.
  watching.HideOverlay();
  hiding.Start("capture-monitor", true, /*hide_main_window=*/false, false);
  EXPECT_TRUE(watching.main_visible_at_grab);
  EXPECT_FALSE(watching.told_hidden);

  // A capture started over a running one never reads its overlay.
  ASSERT_TRUE(watching.overlay_visible);
  // The overlay from the previous Start is hidden before this grab and shown again after it.
  hiding.Start("capture-monitor-part", true, /*hide_main_window=*/false, false);
  EXPECT_FALSE(watching.overlay_at_grab);
  EXPECT_TRUE(watching.told_hidden);
  EXPECT_TRUE(watching.overlay_visible);
  watching.HideOverlay();

  // A main window away from every monitor stays.
  main.frame = {5000, 5000, 5100, 5100};
  hiding.Start("capture-monitor", true, /*hide_main_window=*/true, false);
  EXPECT_TRUE(watching.main_visible_at_grab);
}

TEST_F(CaptureSessionTest, AFailedGrabGivesNoResultButTheOtherCallbacks) {
  screen.can_grab = false;
  session.Start("capture-monitor-part", true, false, false);
  // The overlay was shown without any screen pixels.
  EXPECT_FALSE(screen.background_has_pixels);
  session.OnButtonPress(CaptureButton::kLeft, {1, 1});
  session.OnButtonRelease(CaptureButton::kLeft, {3, 3});
  EXPECT_EQ(page.Take(), (std::vector<std::string>{"before", "complete"}));
}

TEST_F(CaptureSessionTest, WindowModeFramesAndCopiesTheWindowUnderThePointer) {
  // Top first: window 7 lies above the desktop entry, which the target search skips, so {10,10}
  // has no target.
  screen.windows = {
      {7, {200, 100, 400, 250}, true, false, false, false},
      {8, {0, 0, 1280, 480}, true, true, false, false},  // the desktop
  };
  session.Start("capture-window", true, false, /*activate=*/true);
  session.OnPointerMove({250, 150});
  EXPECT_EQ(screen.cursor, CaptureCursor::kHand);
  EXPECT_EQ(std::get<ScreenRect>(screen.selection), (ScreenRect{200, 100, 400, 250}));
  session.OnPointerMove({10, 10});
  EXPECT_EQ(screen.cursor, CaptureCursor::kArrow);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(screen.selection));

  // Reset so only the presentation caused by the copy is counted.
  main.present_count = 0;
  session.OnButtonPress(CaptureButton::kLeft, {250, 150});
  EXPECT_EQ(screen.activated, (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(page.Take(),
            (std::vector<std::string>{"before", "result capture-window 200x150", "complete"}));
  EXPECT_EQ(Decoded(page.last_base64), ExpectedRgba({200, 100, 400, 250}));
  EXPECT_EQ(main.present_count, 1);  // the main window is active again

  // A click on nothing ends the capture.
  session.Start("capture-window", true, false, false);
  session.OnButtonPress(CaptureButton::kLeft, {10, 10});
  EXPECT_EQ(page.Take(), (std::vector<std::string>{"prevented capture-window"}));
  EXPECT_FALSE(screen.overlay_visible);
}

TEST_F(CaptureSessionTest, AWindowReachingOffTheScreenGivesItsShownPart) {
  screen.windows = {{7, {-50, 400, 100, 600}, true, false, false, false}};
  session.Start("capture-window", true, false, false);
  session.OnButtonPress(CaptureButton::kLeft, {10, 450});
  // The frame {-50,400,100,600} is cropped by the grabbed area to {0,400,100,480}, hence 100x80.
  EXPECT_EQ(page.Take(),
            (std::vector<std::string>{"before", "result capture-window 100x80", "complete"}));
}

TEST_F(CaptureSessionTest, FreeLineShowsItsOutlineAndTheReleaseCopiesItsBox) {
  session.Start("capture-monitor-freeline", true, false, false);
  EXPECT_EQ(screen.cursor, CaptureCursor::kPen);
  session.OnPointerMove({5, 5});  // no button: nothing drawn
  EXPECT_TRUE(std::holds_alternative<std::monostate>(screen.selection));
  session.OnButtonPress(CaptureButton::kLeft, {10, 10});
  session.OnPointerMove({20, 10});
  // Points at {10,10} and {20,10} are only two, so no outline is shown yet.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(screen.selection));  // two points
  session.OnPointerMove({30, 10});
  EXPECT_EQ(std::get<std::vector<ScreenPoint>>(screen.selection),
            (std::vector<ScreenPoint>{{10, 10}, {20, 15}, {30, 10}}));
  // The release point {31,40} is not added to the line, so the box is only {10,10,31,11}, 21x1.
  session.OnButtonRelease(CaptureButton::kLeft, {31, 40});
  EXPECT_EQ(page.Take(), (std::vector<std::string>{"before", "result capture-monitor-freeline 21x1",
                                                   "complete"}));
  EXPECT_EQ(Decoded(page.last_base64), ExpectedRgba({10, 10, 31, 11}));
}

}  // namespace
}  // namespace quorvane
