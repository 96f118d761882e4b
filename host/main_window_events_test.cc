/*
 * Drives the main window's event handling through a fixture with faked windows, a fake desktop and
 * a fake clock, and checks the page calls each event produces. Each test first drains the main
 * view's queued scripts with TakeScripts, then raises an event through the window's observer or a
 * page message, then compares the scripts queued since. Timed behaviour, such as the end of a
 * window-manager move and the focus settle, is driven by advancing the fake clock. The order of
 * Advance calls and state changes in each test therefore matters.
 */
#include "host/main_window_events.h"

#include <gtest/gtest.h>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

// kKillFocus comes at once when a window of the program loses the focus. kLostFocus comes only
// once the focus has settled outside the program, as FocusGoesToThePageByTheRules traces.
constexpr char kGotFocus[] = "onAppGotFocus();";
constexpr char kKillFocus[] = "onAppKillFocus();";
constexpr char kLostFocus[] = "onAppLostFocus();";

TEST(ChangePositionCallTest, WritesTheSixteenArguments) {
  // Each expected call reads: position, logical size (pixel size divided by the monitor's scale),
  // four flags, pixel size, the work area as left, top, width and height, then 96 times the scale
  // twice. Here 1600×1000 pixels at scale 1.25 give 1280×800 and 120 DPI.
  const MonitorArea at120{{0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 1.25, true};
  EXPECT_EQ(ChangePositionCall({100, 50, 1700, 1050}, false, false, false, {&at120, 1}),
            "onAppChangePosition(100, 50, 1280.000000, 800.000000, false, true, false, false, "
            "1600, 1000, 0, 0, 2560, 1400, 120, 120);");

  // A monitor left of and above the origin: its work area {-1920,-200,0,840} is reported as -1920,
  // -200, 1920, 1040, and scale 1.0 leaves the 800×600 size as it is.
  const MonitorArea left_of_primary{{-1920, -200, 0, 880}, {-1920, -200, 0, 840}, 1.0, false};
  EXPECT_EQ(ChangePositionCall({-1000, -150, -200, 450}, true, true, false, {&left_of_primary, 1}),
            "onAppChangePosition(-1000, -150, 800.000000, 600.000000, true, false, true, false, "
            "800, 600, -1920, -200, 1920, 1040, 96, 96);");
  // No monitor known: 96 DPI and an empty monitor.
  EXPECT_EQ(ChangePositionCall({0, 0, 10, 20}, false, false, true, {}),
            "onAppChangePosition(0, 0, 10.000000, 20.000000, false, false, false, true, "
            "10, 20, 0, 0, 0, 0, 96, 96);");
}

class MainWindowEventsTest : public HostFixture {
 protected:
  MainWindowEventsTest() {
    // A primary 1920×1080 monitor at scale 1.0 and a second one to its right at scale 1.5, so a
    // test can move the window between 96 and 144 DPI. The main window starts at 800×600 on the
    // primary.
    desktop_.SetMonitors({MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
                          MonitorArea{{1920, 0, 4800, 1620}, {1920, 0, 4800, 1620}, 1.5, false}});
    main_.window.frame = {100, 100, 900, 700};
  }

  // The observer the handler installed on the view's window; calling it stands in for the toolkit
  // raising the event.
  WindowObserver& Events(FakeBrowserView& view) { return *view.window.observer; }

  // The window manager changes the main window's state.
  void ManagerChanges(WindowStateFlags after) {
    // The flags are written to the fake window before the observer runs, so the handler reads the
    // new state. The final false marks the change as the window manager's, not the program's.
    WindowStateFlags before{main_.window.iconified, main_.window.maximized};
    main_.window.iconified = after.iconified;
    main_.window.maximized = after.maximized;
    Events(main_).OnWindowStateChanged(before, after, false);
  }

  std::vector<std::string> TakeScripts(FakeBrowserView& view) {
    // Swapping empties the view's queue, so the next call returns only scripts queued after this
    // one.
    std::vector<std::string> scripts;
    scripts.swap(view.scripts);
    return scripts;
  }

  FakeBrowserView popup_{2, "file:///opt/velmora/popup.html"};
};

TEST_F(MainWindowEventsTest, ConfiguresReportThePositionAndAManagerMoveEndsAtTheRelease) {
  // Drains the scripts queued while the fixture opened the main page.
  TakeScripts(main_);
  Events(main_).OnWindowConfigured();
  EXPECT_EQ(
      TakeScripts(main_),
      std::vector<std::string>{"onAppChangePosition(100, 100, 800.000000, 600.000000, "
                               "false, true, false, false, 800, 600, 0, 0, 1920, 1040, 96, 96);"});

  // A configure with the button down is a move by the window manager.
  main_.window.button_down = true;
  // On the second monitor, 800×600 pixels at scale 1.5 report 533.333333×400, 144 DPI and that
  // monitor's work area.
  main_.window.frame = {2000, 100, 2800, 700};
  Events(main_).OnWindowConfigured();
  EXPECT_EQ(TakeScripts(main_),
            std::vector<std::string>{
                "onAppChangePosition(2000, 100, 533.333333, 400.000000, "
                "true, true, false, false, 800, 600, 1920, 0, 2880, 1620, 144, 144);"});
  EXPECT_TRUE(handler_->main_window_state().moving_or_sizing);
  // While the button stays down, 100 ms pass with no report: the move is still running.
  clock_.Advance(100);
  EXPECT_TRUE(TakeScripts(main_).empty());
  main_.window.button_down = false;
  // Once released, the poll notices it within 30 ms, reports the end once and clears
  // moving_or_sizing. The further 100 ms bring nothing, so the poll has stopped.
  clock_.Advance(30);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{"onAppExitMoveAndSize();"});
  EXPECT_FALSE(handler_->main_window_state().moving_or_sizing);
  clock_.Advance(100);
  EXPECT_TRUE(TakeScripts(main_).empty());
}

TEST_F(MainWindowEventsTest, TheCloseButtonTellsEveryPageAndClosesNothing) {
  // The popup is opened first so the close request can be seen reaching a second page.
  OpenPopup(popup_, u"note");
  TakeScripts(main_);
  // False: the main window's close button only tells every open page, and neither view is closed,
  // as the close counts show.
  EXPECT_FALSE(handler_->OnCloseRequested(main_));
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{"onAppClose();"});
  EXPECT_EQ(TakeScripts(popup_), std::vector<std::string>{"onAppClose();"});
  EXPECT_EQ(main_.close_count + popup_.close_count, 0);
  // A popup's own close button closes it.
  EXPECT_TRUE(handler_->OnCloseRequested(popup_));
}

TEST_F(MainWindowEventsTest, TheWindowManagersStateChangesFollowTheRules) {
  // The cases share one handler, and set_shown_once is never undone, so the single case run before
  // the first show has to stay first; modal_open and keep_minimized are set again for every case.
  // `ends` is the window's state after the handler reacted. The undone cases therefore end at
  // `before`, and the kept-minimized case ends iconified although the manager restored it.
  const WindowStateFlags normal{false, false}, iconic{true, false}, zoomed{false, true};
  struct Case {
    const char* what;
    bool shown_once, modal_open, keep_minimized;
    WindowStateFlags before, after;
    std::optional<std::string> report;  // nullopt: none
    WindowStateFlags ends;
  } cases[] = {
      {"before the first show: undone silently", false, false, false, normal, iconic, std::nullopt,
       normal},
      {"under a modal dialog: undone silently", true, true, false, normal, zoomed, std::nullopt,
       normal},
      {"minimize", true, false, false, normal, iconic,
       "onAppBeforeSize(false, false, true, false, false);", iconic},
      {"maximize", true, false, false, normal, zoomed,
       "onAppBeforeSize(false, true, false, false, false);", zoomed},
      {"restore of a maximized window", true, false, false, zoomed, normal,
       "onAppBeforeSize(true, false, false, true, false);", normal},
      {"restore of a minimized window: reported and undone", true, false, false, iconic, normal,
       "onAppBeforeSize(true, false, false, false, true);", iconic},
      {"kept minimized: iconified again, no report", true, false, true, iconic, normal,
       std::nullopt, iconic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.shown_once) handler_->set_shown_once();
    handler_->main_window_state().modal_open = c.modal_open;
    handler_->main_window_state().keep_minimized = c.keep_minimized;
    main_.window.iconified = c.before.iconified;
    main_.window.maximized = c.before.maximized;
    TakeScripts(main_);
    ManagerChanges(c.after);
    std::vector<std::string> scripts = TakeScripts(main_);
    if (c.report) {
      ASSERT_FALSE(scripts.empty());
      EXPECT_EQ(scripts.front(), *c.report);
    } else {
      // Without a report, only the absence of onAppBeforeSize is checked; other calls, such as a
      // position report, may still come.
      for (const std::string& script : scripts)
        EXPECT_EQ(script.find("onAppBeforeSize("), std::string::npos);
    }
    EXPECT_EQ((WindowStateFlags{main_.window.iconified, main_.window.maximized}), c.ends);
  }
}

TEST_F(MainWindowEventsTest, TheProgramsOwnStateChangesAreNoCommands) {
  handler_->set_shown_once();
  TakeScripts(main_);
  main_.window.iconified = true;
  // The true argument marks a change the program made itself. The only call is a position report
  // (rfind at 0 tests the prefix), with no onAppBeforeSize for the page to act on.
  Events(main_).OnWindowStateChanged({false, false}, {true, false}, true);
  std::vector<std::string> scripts = TakeScripts(main_);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].rfind("onAppChangePosition(", 0), 0u);
}

TEST_F(MainWindowEventsTest, SetMinimizeFromTheMainPageIsTheUsersMinimize) {
  // Before the first show, the page's SetMinimize is refused. SetWindowVisible marks the window
  // shown, after which SetMinimize minimizes and reports like a user's minimize.
  Send(main_, "SetMinimize");
  EXPECT_FALSE(main_.window.iconified) << "refused before the first show";
  Send(main_, "SetWindowVisible", ValueTree::array({true}));
  TakeScripts(main_);
  Send(main_, "SetMinimize");
  EXPECT_EQ(TakeScripts(main_),
            std::vector<std::string>{"onAppBeforeSize(false, false, true, false, false);"});
  EXPECT_TRUE(main_.window.iconified);
}

TEST_F(MainWindowEventsTest, FocusGoesToThePageByTheRules) {
  OpenPopup(popup_, u"note");
  TakeScripts(main_);
  main_.window.focused = true;
  Events(main_).OnWindowFocusChanged(true);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kGotFocus});

  // From the main window to a popup: killed, not lost.
  main_.window.focused = false;
  // Moving to the program's own popup only kills the focus: even after 100 ms no onAppLostFocus
  // follows, because a window of the program holds it.
  Events(main_).OnWindowFocusChanged(false);
  popup_.window.focused = true;
  Events(popup_).OnWindowFocusChanged(true);
  clock_.Advance(100);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kKillFocus});

  // From the popup to another program: killed, then lost once settled.
  popup_.window.focused = false;
  // Leaving for another program kills the focus at once and reports the loss only after the settle
  // time, here within 20 ms.
  Events(popup_).OnWindowFocusChanged(false);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kKillFocus});
  clock_.Advance(20);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kLostFocus});

  // Back to the popup from outside: the program got the focus.
  popup_.window.focused = true;
  // Coming back from outside reports onAppGotFocus at once, since the program was inactive.
  Events(popup_).OnWindowFocusChanged(true);
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kGotFocus});
}

TEST_F(MainWindowEventsTest, LosingTheFocusEndsFullScreen) {
  main_.window.fullscreen = true;
  TakeScripts(main_);
  Events(main_).OnWindowFocusChanged(false);
  // Full screen is left before the focus call, and the window's own fullscreen flag is cleared
  // too.
  EXPECT_EQ(TakeScripts(main_), (std::vector<std::string>{"onAppExitFullScreen();", kKillFocus}));
  EXPECT_FALSE(main_.window.fullscreen);
}

TEST_F(MainWindowEventsTest, DeactivationIsLostFocusOnlyWithoutPopups) {
  TakeScripts(main_);
  // With no focused window and no popup, deactivation is a lost focus; a focused browser window or
  // an open popup suppresses it.
  Send(main_, "SetInactive");
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{kLostFocus});
  main_.window.focused = true;
  Send(main_, "SetInactive");
  EXPECT_TRUE(TakeScripts(main_).empty()) << "a browser has the focus";
  main_.window.focused = false;
  OpenPopup(popup_, u"note");
  TakeScripts(main_);
  Send(main_, "SetInactive");
  EXPECT_TRUE(TakeScripts(main_).empty()) << "a popup keeps the main window active";
}

TEST_F(MainWindowEventsTest, ScaleChangesReportDpiOnlyWhenAskedButAlwaysFollowTheMonitor) {
  TakeScripts(main_);
  main_.window.frame = {2000, 100, 2800, 700};
  // Without SetCalcDpi the scale change is tracked silently. After SetCalcDpi, each change reports
  // 96 times the current monitor's scale: 144 on the second monitor, 96 back on the primary.
  Events(main_).OnWindowScaleChanged();
  EXPECT_TRUE(TakeScripts(main_).empty());
  Send(main_, "SetCalcDpi", ValueTree::array({true}));
  Events(main_).OnWindowScaleChanged();
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{"onAppDpiChanged(144, 144, 0);"});
  main_.window.frame = {100, 100, 900, 700};
  Events(main_).OnWindowScaleChanged();
  EXPECT_EQ(TakeScripts(main_), std::vector<std::string>{"onAppDpiChanged(96, 96, 1);"});
}

TEST_F(MainWindowEventsTest, DisplayChangesAndSuspendGoToTheMainPage) {
  TakeScripts(main_);
  // Both calls go only to the main page, in the order raised.
  OnDisplayChanged(*handler_);
  OnSuspend(*handler_);
  EXPECT_EQ(TakeScripts(main_),
            (std::vector<std::string>{"onAppDisplayChanged();", "onAppSuspendPC(true);"}));
}

}  // namespace
}  // namespace quorvane
