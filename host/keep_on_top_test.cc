/*
 * Tests keep-on-top with the fixture's fake clock: each 600 ms advance fires one watch tick, and
 * the fake window's keep_above hint shows the topmost bit.
 */
#include "host/keep_on_top.h"

#include <gtest/gtest.h>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

class KeepOnTopTest : public HostFixture {
 protected:
  bool Above() const { return main_.window.hints.keep_above; }
};

TEST_F(KeepOnTopTest, GivesWayToAFullScreenProgramAndComesBack) {
  Send(main_, "SetAlwaysOnTop", ValueTree::array({true}));
  EXPECT_TRUE(Above());
  desktop_.SetOtherProgramFullscreen(true);
  clock_.Advance(600);
  EXPECT_FALSE(Above());
  EXPECT_EQ(main_.window.lower_count, 1) << "behind the program in front";
  clock_.Advance(600);
  // The second tick finds the bit already clear, so SetTopmost reports no change and nothing
  // lowers the window again.
  EXPECT_EQ(main_.window.lower_count, 1) << "once, when it gives way";
  desktop_.SetOtherProgramFullscreen(false);
  clock_.Advance(600);
  EXPECT_TRUE(Above());

  Send(main_, "SetAlwaysOnTop", ValueTree::array({false}));
  EXPECT_FALSE(Above());
  EXPECT_EQ(main_.window.lower_count, 1) << "switched off by the page, it stays where it is";
  EXPECT_EQ(handler_->WindowStateOf(main_).top_timer, 0u);
}

// Asked while a full-screen program is in front, the window is not raised and no timer is stored,
// so nothing watches for that program leaving.
TEST_F(KeepOnTopTest, AskedWhileAFullScreenProgramIsInFrontNothingWatches) {
  desktop_.SetOtherProgramFullscreen(true);
  Send(main_, "SetAlwaysOnTop", ValueTree::array({true}));
  EXPECT_FALSE(Above());
  EXPECT_EQ(handler_->WindowStateOf(main_).top_timer, 0u);
}

TEST_F(KeepOnTopTest, PopupsCannotAskForIt) {
  FakeBrowserView popup{2};
  OpenPopup(popup, u"note");
  // A popup's request is refused before any style change, so the hints count and its timer stay as
  // they were.
  const int hints_before = popup.window.hints_count;
  Send(popup, "SetAlwaysOnTop", ValueTree::array({false}));
  EXPECT_EQ(popup.window.hints_count, hints_before);
  EXPECT_EQ(handler_->WindowStateOf(popup).top_timer, 0u);
}

// Builds its own handler so that the environment's other_program_covers_primary callback can be
// flipped. This exercises the second test in IsForegroundFullScreen while the desktop's
// full-screen flag stays false.
TEST(KeepOnTopCoverTest, AWindowCoveringThePrimaryMonitorUndecoratedCountsAsFullScreen) {
  FakeMessageBoxes boxes;
  FakeRunLoop loop;
  FakeDesktop desktop;
  FakeClock clock;
  bool covers = false;
  HostEnvironment environment;
  environment.desktop = &desktop;
  environment.clock = &clock;
  environment.other_program_covers_primary = [&covers] { return covers; };
  AppHandler handler(environment, boxes, loop);
  FakeBrowserView main{1};
  handler.OnAfterCreated(main, nullptr);

  handler.OnPageMessage(main, "SetAlwaysOnTop", ValueTree::array({true}));
  EXPECT_TRUE(main.window.hints.keep_above);
  covers = true;
  clock.Advance(600);
  EXPECT_FALSE(main.window.hints.keep_above);
  covers = false;
  clock.Advance(600);
  EXPECT_TRUE(main.window.hints.keep_above);
  handler.OnBeforeClose(main);
}

}  // namespace
}  // namespace quorvane
