/*
 * Drives the inline receivers through HostFixture. Each test has Send deliver a named page
 * message, with an optional argument array, from the main view or the popup. It then checks what
 * the fakes recorded: presents, window flags, scripts run in each page, close counts and the
 * loop's quit count. The constructor replaces the handler's activation step with a recorder and
 * registers the popup, so every test starts with main window 1 and one popup named "popup".
 */
#include "host/host_messages.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

class HostMessagesTest : public HostFixture {
 protected:
  HostMessagesTest() {
    // Logs each activation step in call order as (window id, active, the other window's id or 0
    // for none), in place of the handler's own step.
    handler_->set_activation_step([this](BrowserView& window, bool active, BrowserView* other) {
      activations_.emplace_back(window.Id(), active, other ? other->Id() : 0);
    });
    OpenPopup(popup_, u"popup");
  }

  FakeBrowserView popup_{2, "file:///opt/velmora/popup.html"};
  std::vector<std::tuple<int, bool, int>> activations_;  // window, active, other (0: none)
};

TEST_F(HostMessagesTest, FocusAndActivation) {
  Send(popup_, "SetFocus", ValueTree::array({1}));
  EXPECT_EQ(popup_.window.present_count, 1);
  EXPECT_EQ(main_.window.present_count, 0);
  // Activation acts on the main window whoever asks, unless it is minimised.
  Send(popup_, "SetActive");
  Send(popup_, "SetInactive");
  main_.window.iconified = true;
  Send(main_, "SetActive");
  Send(main_, "SetInactive");
  // Traced: SetFocus from the popup activates window 2 with itself as the other. SetActive from
  // the popup activates main window 1, and SetInactive gives 1, false and no other. Once main is
  // iconified, its own two messages add no entry.
  EXPECT_EQ(activations_,
            (std::vector<std::tuple<int, bool, int>>{{2, true, 2}, {1, true, 1}, {1, false, 0}}));
}

TEST_F(HostMessagesTest, RestoreMinimizeMaximizeActOnTheSender) {
  FakeWindow& window = popup_.window;
  Send(popup_, "SetMaximize");
  EXPECT_TRUE(window.maximized);
  EXPECT_FALSE(main_.window.maximized);
  window.iconified = true;
  Send(popup_, "SetWindowRestore");
  EXPECT_FALSE(window.iconified);
  EXPECT_TRUE(window.maximized);  // the first restore only deiconifies
  Send(popup_, "SetWindowRestore");
  EXPECT_FALSE(window.maximized);
  // The third restore finds the window neither iconified nor maximized, and both counts stay at
  // one.
  Send(popup_, "SetWindowRestore");
  EXPECT_EQ(window.unmaximize_count, 1);
  EXPECT_EQ(window.deiconify_count, 1);

  // A box of the program is open: minimizing waits.
  handler_->set_watchdog_armed(false);
  Send(popup_, "SetMinimize");
  EXPECT_FALSE(window.iconified);
  handler_->set_watchdog_armed(true);
  // With the watchdog rearmed the same message iconifies the popup, and the extra string argument
  // changes nothing.
  Send(popup_, "SetMinimize", ValueTree::array({"any"}));
  EXPECT_TRUE(window.iconified);
}

TEST_F(HostMessagesTest, RestoreFromTrayOnlyTellsAMinimisedSender) {
  Send(popup_, "SetWindowRestoreFromSystemTray");
  EXPECT_TRUE(popup_.scripts.empty());
  popup_.window.iconified = true;
  Send(popup_, "SetWindowRestoreFromSystemTray");
  popup_.window.maximized = true;
  Send(popup_, "SetWindowRestoreFromSystemTray");
  // The flags are restore, maximize and minimize, then the maximized and iconified state before;
  // the two scripts differ only in the fourth flag, set by the maximized change.
  EXPECT_EQ(popup_.scripts,
            (std::vector<std::string>{"onAppBeforeSize(true, false, false, false, true);",
                                      "onAppBeforeSize(true, false, false, true, true);"}));
  EXPECT_TRUE(popup_.window.iconified);  // the page restores it
}

TEST_F(HostMessagesTest, ImageRelaysGoToTheMainPageAsStringLiterals) {
  // A double quote or backslash in an argument is escaped, so each argument stays one string
  // literal; a single quote passes unchanged and booleans are written bare.
  Send(popup_, "SQLRequestImage", ValueTree::array({"a'b", "c\");alert(1);//", true, false}));
  EXPECT_EQ(main_.scripts.back(),
            R"(onAppSQLRequestImage("a'b", "c\");alert(1);//", true, false);)");
  Send(popup_, "RequestImageRelease", ValueTree::array({"日記", "\\"}));
  EXPECT_EQ(main_.scripts.back(), R"(onAppRequestImageRelease("日記", "\\");)");
  EXPECT_TRUE(popup_.scripts.empty());
}

TEST_F(HostMessagesTest, AskPopupMouseInOut) {
  desktop_.SetMonitors({MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}});
  popup_.window.frame = {100, 100, 200, 150};
  struct Case {
    const char* name;
    std::optional<ScreenPoint> pointer;
    const char* answer;
  } cases[] = {
      {"popup", ScreenPoint{100, 100}, R"(onAppAskPopupMouseInOut("popup", true);)"},
      {"popup", ScreenPoint{199, 149}, R"(onAppAskPopupMouseInOut("popup", true);)"},
      {"popup", ScreenPoint{200, 120}, R"(onAppAskPopupMouseInOut("popup", false);)"},
      {"popup", std::nullopt, R"(onAppAskPopupMouseInOut("popup", false);)"},
      // A name without a popup is answered with true.
      {"gone", ScreenPoint{5000, 5000}, R"(onAppAskPopupMouseInOut("gone", true);)"},
      {"Popup", ScreenPoint{5000, 5000}, R"(onAppAskPopupMouseInOut("Popup", true);)"},
  };
  // The frame starts at 100,100, so 199,149 is inside and 200,120 is not, which leaves the right
  // edge out. With no pointer the answer is false. Names match exactly, so "Popup" finds no popup
  // and gets true.
  for (const Case& c : cases) {
    desktop_.SetPointer(c.pointer);
    Send(popup_, "AskPopupMouseInOut", ValueTree::array({c.name}));
    EXPECT_EQ(main_.scripts.back(), c.answer);
  }
}

// Matching is case-sensitive: "POPUP" closes nothing, and the sender is never closed.
TEST_F(HostMessagesTest, ClosePopupByExactName) {
  Send(main_, "ClosePopup", ValueTree::array({"POPUP"}));
  EXPECT_EQ(popup_.close_count, 0);
  Send(main_, "ClosePopup", ValueTree::array({"popup"}));
  EXPECT_EQ(popup_.close_count, 1);
  EXPECT_EQ(main_.close_count, 0);
}

TEST_F(HostMessagesTest, CaptureViewSourceAndTheRowsThatDoNothing) {
  Send(popup_, "SetCapture", ValueTree::array({true}));
  EXPECT_TRUE(popup_.window.grabbed);
  EXPECT_FALSE(main_.window.grabbed);
  Send(popup_, "ViewSource");
  EXPECT_EQ(popup_.view_source_count, 1);
  EXPECT_EQ(main_.view_source_count, 0);

  Send(main_, "SetCalcDpi", ValueTree::array({true}));
  EXPECT_TRUE(handler_->calc_dpi());
  // A zero argument leaves calc_dpi set.
  Send(main_, "SetCalcDpi", ValueTree::array({0}));
  EXPECT_TRUE(handler_->calc_dpi());

  // None of the rows below runs a main-page script, closes a window or quits the loop.
  size_t scripts = main_.scripts.size();
  for (const char* name : {"OleInitialize", "OleUninitialize", "SetParent", "ResetWatchDogCount"}) {
    Send(main_, name, ValueTree::array({1}));
  }
  Send(main_, "ObserveInputState", ValueTree::array({true}));
  EXPECT_EQ(main_.scripts.size(), scripts);
  EXPECT_EQ(main_.close_count + popup_.close_count, 0);
  EXPECT_EQ(loop_.quit_count, 0);
}

}  // namespace
}  // namespace quorvane
