/*
 * Sends window commands through the host fixture, from the main page or from an opened popup, and
 * checks what reaches the fake windows: frames, hints, size limits, menu points, icons, timers and
 * page scripts. This also checks which window each command acts on. Placement and position replies
 * go to the sender's window. Styles, size limits, full screen, the system menu and the icon reach
 * the main window even when a popup sends them. Placement is checked as a table over the monitor
 * sets below, including numbers that must leave the window where it is.
 */
#include "host/window_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/testing/host_fixture.h"
#include "host/window_style.h"

namespace quorvane {
namespace {

// The work area is the bounds less a panel at the bottom: for {0, 0, 1920, 1080} and the default
// 40 it ends at 1040.
MonitorArea Monitor(ScreenRect bounds, double scale, int panel = 40) {
  return MonitorArea{
      bounds, {bounds.left, bounds.top, bounds.right, bounds.bottom - panel}, scale, false};
}

// 96 DPI alone; 144 DPI left of 96 DPI; two 144 DPI side by side; 120 DPI alone.
const std::vector<MonitorArea> kAt96 = {Monitor({0, 0, 1920, 1080}, 1.0)};
const std::vector<MonitorArea> kAt144Then96 = {Monitor({0, 0, 2880, 1620}, 1.5),
                                               Monitor({2880, 0, 4800, 1080}, 1.0)};
const std::vector<MonitorArea> kTwoAt144 = {Monitor({0, 0, 2880, 1620}, 1.5),
                                            Monitor({2880, 0, 5760, 1620}, 1.5)};
const std::vector<MonitorArea> kAt120 = {Monitor({0, 0, 2400, 1350}, 1.25)};

class WindowCommandsTest : public HostFixture {};

// Traces: 10.2 and 20.7 ceil to 11 and 21, and 10.2 + 800 to 811. With a 5-pixel border and a
// 30-pixel title bar, the 810 × 635 frame is 10 × 35 larger than its client, so the edges become
// 821 and 656. 'Over the right edge' spans 1500 to 2300 and moves to 1920 - 800 = 1120. 'Below the
// work area' moves to 1040 - 600 = 440.
TEST_F(WindowCommandsTest, PlacementTable) {
  // NaN, infinity, 3e9 and 1e300 each make a coordinate or an edge fail the int conversion, so
  // those cases expect the window to stay.
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<MonitorArea> monitors;
    ScreenRect frame;  // where the window is
    int border, title_bar;
    const char* command;
    ValueTree arguments;
    std::optional<ScreenRect> placed;  // nullopt: the window stays
  } cases[] = {
      {"whole pixels up, client size kept",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({10.2, 20.7, 800.0, 600.0, false}),
       ScreenRect{11, 21, 811, 621}},
      {"the frame is added to the client size",
       kAt96,
       {0, 0, 810, 635},
       5,
       30,
       "SetWindowPosition",
       ValueTree::array({10.2, 20.7, 800.0, 600.0, false}),
       ScreenRect{11, 21, 821, 656}},
      {"between monitors: 144 to 96 divides by 1.5",
       kAt144Then96,
       {100, 100, 700, 550},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({3000.0, 100.0, 600.0, 450.0, true}),
       ScreenRect{3000, 100, 3400, 400}},
      {"between monitors: no correction off screen",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({1800.0, 1000.0, 400.0, 300.0, false}),
       ScreenRect{1800, 1000, 2200, 1300}},
      {"target DPI scales the size",
       kAt120,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({100.0, 100.0, 800.0, 600.0}),
       ScreenRect{100, 100, 1100, 850}},
      {"over the right edge moves left, size kept",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({1500.0, 100.0, 800.0, 600.0}),
       ScreenRect{1120, 100, 1920, 700}},
      {"below the work area moves up",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({100.0, 900.0, 800.0, 600.0}),
       ScreenRect{100, 440, 900, 1040}},
      {"144 to 144 leaves the size",
       kTwoAt144,
       {100, 100, 700, 550},
       0,
       0,
       "SetWindowPositionWithoutDpi",
       ValueTree::array({3000.0, 100.0, 400.0, 300.0}),
       ScreenRect{3000, 100, 3400, 400}},
      {"144 to 96 multiplies by 1.5",
       kAt144Then96,
       {100, 100, 700, 550},
       0,
       0,
       "SetWindowPositionWithoutDpi",
       ValueTree::array({3000.0, 100.0, 400.0, 300.0}),
       ScreenRect{3000, 100, 3600, 550}},
      {"no monitor: nothing scaled or moved",
       {},
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({-50.5, 10.0, 300.0, 200.0}),
       ScreenRect{-50, 10, 250, 210}},
      {"NaN x",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({nan, 0.0, 800.0, 600.0, false}),
       std::nullopt},
      {"NaN width",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({0.0, 0.0, nan, 600.0}),
       std::nullopt},
      {"infinite height",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithoutDpi",
       ValueTree::array({0.0, 0.0, 800.0, inf}),
       std::nullopt},
      {"beyond int",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({3e9, 0.0, 800.0, 600.0, false}),
       std::nullopt},
      {"size beyond int",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({0.0, 0.0, 1e300, 600.0}),
       std::nullopt},
      {"whole numbers are no doubles",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPositionWithDpi",
       ValueTree::array({10, 10, 800, 600}),
       std::nullopt},
      {"the flag is required",
       kAt96,
       {0, 0, 800, 600},
       0,
       0,
       "SetWindowPosition",
       ValueTree::array({10.0, 10.0, 800.0, 600.0}),
       std::nullopt},
  };
  // Cross-monitor traces: SetWindowPosition from 144 to 96 takes 600 × 450 to 400 × 300, dividing
  // by 1.5. SetWindowPositionWithoutDpi multiplies 400 × 300 by the current 1.5 instead, but only
  // when the two scales differ, so 144 to 144 keeps the size. With no monitor, -50.5 ceils to -50
  // and 300 × 200 stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop_.SetMonitors(c.monitors);
    main_.window.frame = c.frame;
    main_.window.border = c.border;
    main_.window.title_bar = c.title_bar;
    main_.window.frame_rects.clear();
    Send(main_, c.command, c.arguments);
    // A rejected case must record no frame and leave the old one. Whole numbers and the missing
    // flag are refused by the argument test.
    if (!c.placed) {
      EXPECT_TRUE(main_.window.frame_rects.empty());
      EXPECT_EQ(main_.window.frame, c.frame);
      continue;
    }
    ASSERT_EQ(main_.window.frame_rects.size(), 1u);
    EXPECT_EQ(main_.window.frame, *c.placed);
  }
}

TEST_F(WindowCommandsTest, PlacementActsOnTheSendersWindow) {
  desktop_.SetMonitors(kAt96);
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  Send(popup, "SetWindowPosition", ValueTree::array({5.0, 6.0, 70.0, 80.0, false}));
  // The popup's 70 × 80 client at (5, 6) gives right 75 and bottom 86.
  EXPECT_EQ(popup.window.frame, (ScreenRect{5, 6, 75, 86}));
  EXPECT_TRUE(main_.window.frame_rects.empty());
}

// The reply gives the frame, not the client: {-8, 21, 802, 656} is 810 × 635. An extra argument is
// still answered, and each sender hears its own frame and state.
TEST_F(WindowCommandsTest, GetWindowPositionAnswersTheSenderWithItsFrame) {
  main_.window.frame = {-8, 21, 802, 656};
  main_.window.maximized = true;
  Send(main_, "GetWindowPosition", ValueTree::array({"ignored"}));
  EXPECT_EQ(main_.scripts.back(), "onAppGetWindowPosition(-8, 21, 810, 635, true, false);");
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  popup.window.frame = {1, 2, 4, 6};
  popup.window.iconified = true;
  Send(popup, "GetWindowPosition");
  EXPECT_EQ(popup.scripts.back(), "onAppGetWindowPosition(1, 2, 3, 4, false, true);");
}

// The point is scaled by the sender's monitor, cut toward zero and added to the sender's corner.
// At 1.25, (10, 20) becomes (12, 25), giving (112, 125). With no monitor it comes back as given,
// without the offset.
TEST_F(WindowCommandsTest, SystemMenuPointIsScaledByTheSendersMonitor) {
  main_.window.frame = {100, 100, 900, 700};
  struct Case {
    std::vector<MonitorArea> monitors;
    ScreenPoint expected;
  } cases[] = {
      {kAt120, {112, 125}}, {kAt96, {110, 120}}, {kAt144Then96, {115, 130}}, {{}, {10, 20}}};
  for (const Case& c : cases) {
    desktop_.SetMonitors(c.monitors);
    Send(main_, "ShowSystemMenu", ValueTree::array({10, 20}));
    ASSERT_FALSE(main_.window.system_menus.empty());
    EXPECT_EQ(main_.window.system_menus.back(), c.expected);
  }
  // From a popup: the popup's corner, the main window's menu.
  desktop_.SetMonitors(kAt96);
  // The popup's corner is the origin, but the menu opens on the main window.
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  popup.window.frame = {1000, 500, 1100, 600};
  Send(popup, "ShowSystemMenu", ValueTree::array({1, 2}));
  EXPECT_EQ(main_.window.system_menus.back(), (ScreenPoint{1001, 502}));
  EXPECT_TRUE(popup.window.system_menus.empty());
}

// The main window starts from kMainWindowStyle, whose hints equal WindowHints{}. The six hints
// read decorated, resizable, kept above, out of the task bar, accepting focus and input passing
// through.
TEST_F(WindowCommandsTest, StyleWordsBecomeHintsOfTheMainWindow) {
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  struct Step {
    const char* command;
    std::uint32_t bits;
    WindowHints expected;
  } steps[] = {
      {"AddWindowStyleEx", kExStyleTopmost, {true, true, true, false, true, false}},
      {"AddWindowStyleEx", kExStyleToolWindow, {true, true, true, true, true, false}},
      {"AddWindowStyleEx", kExStyleAppWindow, {true, true, true, false, true, false}},
      {"RemoveWindowStyleEx",
       kExStyleAppWindow | kExStyleTopmost,
       {true, true, false, true, true, false}},
      {"RemoveWindowStyle",
       0x00800000,
       {false, true, false, true, true, false}},  // half the caption
      {"RemoveWindowStyle", kStyleThickFrame, {false, false, false, true, true, false}},
      {"AddWindowStyleEx",
       kExStyleNoActivate | kExStyleTransparent,
       {false, false, false, true, false, true}},
      {"AddWindowStyle", kStyleCaption | kStyleThickFrame, {true, true, false, true, false, true}},
      {"RemoveWindowStyleEx", 0xFFFFFFFF, {true, true, false, false, true, false}},
  };
  // An app-window bit cancels the tool window's task-bar skip, and removing it brings the skip
  // back. Clearing 0x00800000, one caption bit, loses decoration. 0xFFFFFFFF clears every extended
  // bit, the layered one included, so ex_style reads 0.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.command) + " " + std::to_string(step.bits));
    // Sent by the popup: the main window's words change.
    Send(popup, step.command, ValueTree::array({static_cast<std::int32_t>(step.bits)}));
    EXPECT_EQ(main_.window.hints, step.expected);
  }
  EXPECT_EQ(popup.window.hints_count, 0);
  // Bits without a counterpart are kept.
  Send(main_, "AddWindowStyle", ValueTree::array({0x00010000}));
  EXPECT_EQ(handler_->WindowStateOf(main_).style.style, kMainWindowStyle.style | 0x00010000u);
  EXPECT_EQ(handler_->WindowStateOf(main_).style.ex_style, 0u);
  EXPECT_EQ(HintsFromStyle(kPopupWindowStyle),
            (WindowHints{false, false, true, true, false, false}));
  EXPECT_EQ(HintsFromStyle(kMainWindowStyle), WindowHints{});
}

// Fixing pins both limits to the frame, 810 × 635, not the client size. A minimum sent while fixed
// is raised to the fixed size in each dimension: 900 × 100 becomes 900 × 635. Unfixing restores
// 900 × 100 with no maximum. Doubles are refused.
TEST_F(WindowCommandsTest, MinimumAndFixedSizeGoToTheMainWindowAtOnce) {
  main_.window.frame = {0, 0, 810, 635};
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  Send(popup, "SetWindowMinSize", ValueTree::array({300, 200}));
  EXPECT_EQ(main_.window.size_limits, (WindowSizeLimits{WindowSize{300, 200}, std::nullopt}));
  Send(main_, "FixWindowSize", ValueTree::array({true}));
  EXPECT_EQ(main_.window.size_limits,
            (WindowSizeLimits{WindowSize{810, 635}, WindowSize{810, 635}}));
  Send(main_, "SetWindowMinSize", ValueTree::array({900, 100}));
  EXPECT_EQ(main_.window.size_limits,
            (WindowSizeLimits{WindowSize{900, 635}, WindowSize{810, 635}}));
  Send(main_, "FixWindowSize", ValueTree::array({false}));
  EXPECT_EQ(main_.window.size_limits, (WindowSizeLimits{WindowSize{900, 100}, std::nullopt}));
  Send(main_, "SetWindowMinSize", ValueTree::array({1.0, 2.0}));
  EXPECT_EQ(handler_->window_settings().min_width, 900);
}

// The toolkit takes no window over 32767 pixels: what the window is given,
// and so what the page reads back, stays within that.
TEST_F(WindowCommandsTest, SizesAndPositionsBeyondTheToolkitsReachAreClamped) {
  // Minimums are clamped to 1 through 32767: 32768 and 2147483647 give 32767, and -5 gives 1.
  desktop_.SetMonitors(kAt96);
  main_.window.frame = {0, 0, 800, 600};
  Send(main_, "SetWindowMinSize", ValueTree::array({800, 32768}));
  EXPECT_EQ(main_.window.size_limits, (WindowSizeLimits{WindowSize{800, 32767}, std::nullopt}));
  Send(main_, "SetWindowMinSize", ValueTree::array({-5, 2147483647}));
  EXPECT_EQ(main_.window.size_limits, (WindowSizeLimits{WindowSize{1, 32767}, std::nullopt}));
  for (const double far : {100000.0, -100000.0, 2147483647.0}) {
    SCOPED_TRACE(far);
    Send(main_, "SetWindowPositionWithoutDpi", ValueTree::array({far, far, 100000.0, 70000.0}));
    const ScreenRect frame = main_.window.frame;
    EXPECT_GE(frame.left, -32768);
    EXPECT_LE(frame.left, 32767);
    EXPECT_GE(frame.top, -32768);
    EXPECT_LE(frame.top, 32767);
    EXPECT_GE(frame.width(), 1);
    EXPECT_LE(frame.width(), 32767);
    EXPECT_LE(frame.height(), 32767);
  }
}

// At 16 ms a tick, 160 ms gives 10 'onAppMainLoop();' scripts, and only from the main window's
// timer. Starting it twice leaves two timers, the popup's and the main one. Closing the popup
// stops the last.
TEST_F(WindowCommandsTest, MainLoopTicksComeOnlyFromTheMainWindowsTimer) {
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  size_t main_scripts = main_.scripts.size();
  Send(popup, "SetMainLoopTimer", ValueTree::array({true}));
  clock_.Advance(160);
  EXPECT_EQ(main_.scripts.size(), main_scripts);
  EXPECT_TRUE(popup.scripts.empty());
  // The popup's timer does not block the main page's.
  Send(main_, "SetMainLoopTimer", ValueTree::array({true}));
  Send(main_, "SetMainLoopTimer", ValueTree::array({true}));
  EXPECT_EQ(clock_.RunningCount(), 2u);
  clock_.Advance(160);
  EXPECT_EQ(main_.scripts.size(), main_scripts + 10);
  EXPECT_EQ(main_.scripts.back(), "onAppMainLoop();");
  Send(main_, "SetMainLoopTimer", ValueTree::array({false}));
  clock_.Advance(160);
  EXPECT_EQ(main_.scripts.size(), main_scripts + 10);
  handler_->OnBeforeClose(popup);
  EXPECT_EQ(clock_.RunningCount(), 0u);
}

TEST_F(WindowCommandsTest, FullScreenOnlyForTheMainBrowser) {
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  Send(popup, "SetFullScreen", ValueTree::array({true}));
  EXPECT_EQ(popup.window.fullscreen_count, 0);
  EXPECT_EQ(main_.window.fullscreen_count, 0);
  Send(main_, "SetFullScreen", ValueTree::array({true}));
  EXPECT_TRUE(main_.window.fullscreen);
  Send(main_, "SetFullScreen", ValueTree::array({false}));
  EXPECT_FALSE(main_.window.fullscreen);
}

// Each of the three texts removes a preset icon, so the main window counts four icon changes and
// the popup none. A number argument is refused.
TEST_F(WindowCommandsTest, SetIconSetsTheMainIconAndTextThatIsNoIconRemovesIt) {
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  Send(popup, "SetIcon", ValueTree::array({"good"}));
  ASSERT_TRUE(main_.window.icon.has_value());
  EXPECT_EQ(main_.window.icon->width, 16);
  for (const char* text : {"", "not base64", "data:image/x-icon;base64,AAAA"}) {
    main_.window.icon = IconPixels{16, 16, std::vector<std::uint8_t>(16 * 16 * 4)};
    Send(popup, "SetIcon", ValueTree::array({text}));
    EXPECT_FALSE(main_.window.icon.has_value()) << text;
  }
  EXPECT_EQ(main_.window.icon_count, 4);
  EXPECT_EQ(popup.window.icon_count, 0);
  Send(main_, "SetIcon", ValueTree::array({1}));
  EXPECT_EQ(main_.window.icon_count, 4);
}

// Shadow, the magnet threshold and the remembered IME point go to the handler-wide settings, the
// rest to the sender's record. So the point remembered from the popup is restored into the main
// window's record.
TEST_F(WindowCommandsTest, StateOnlyCommandsKeepTheirValues) {
  FakeBrowserView popup(2);
  OpenPopup(popup, u"p");
  Send(popup, "SetWindowShadow", ValueTree::array({true}));
  Send(popup, "SetWindowRoundRect", ValueTree::array({true}));
  Send(popup, "SetWindowBorderColor", ValueTree::array({0x00112233}));
  Send(popup, "SetTaskbarThumnailPreview", ValueTree::array({false}));
  Send(popup, "SetMagnet", ValueTree::array({true}));
  Send(popup, "SetMagnetThreshold", ValueTree::array({12}));
  Send(popup, "SetIME", ValueTree::array({true}));
  Send(popup, "SetIMEPosition", ValueTree::array({30, 40}));
  Send(popup, "RememberIMEPosition");
  Send(main_, "RestoreIMEPosition");
  const WindowRecordState& state = handler_->WindowStateOf(popup);
  EXPECT_TRUE(handler_->window_settings().shadow);
  EXPECT_TRUE(state.round_corners);
  EXPECT_EQ(state.border_colour, 0x00112233);
  EXPECT_FALSE(state.live_preview);
  EXPECT_TRUE(state.magnet);
  EXPECT_FALSE(handler_->WindowStateOf(main_).magnet);
  EXPECT_EQ(handler_->window_settings().magnet_threshold, 12);
  EXPECT_TRUE(state.ime_open);
  EXPECT_EQ(handler_->WindowStateOf(main_).ime_composition, (ScreenPoint{30, 40}));
}

}  // namespace
}  // namespace quorvane
