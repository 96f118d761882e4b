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
  desktop_.SetOtherProgramFullscreen(false);
  clock_.Advance(600);
  EXPECT_TRUE(Above());

  Send(main_, "SetAlwaysOnTop", ValueTree::array({false}));
  EXPECT_FALSE(Above());
  EXPECT_EQ(handler_->WindowStateOf(main_).top_timer, 0u);
}

TEST_F(KeepOnTopTest, AskedWhileAFullScreenProgramIsInFrontNothingWatches) {
  desktop_.SetOtherProgramFullscreen(true);
  Send(main_, "SetAlwaysOnTop", ValueTree::array({true}));
  EXPECT_FALSE(Above());
  EXPECT_EQ(handler_->WindowStateOf(main_).top_timer, 0u);
}

TEST_F(KeepOnTopTest, PopupsCannotAskForIt) {
  FakeBrowserView popup{2};
  OpenPopup(popup, u"note");
  const int hints_before = popup.window.hints_count;
  Send(popup, "SetAlwaysOnTop", ValueTree::array({false}));
  EXPECT_EQ(popup.window.hints_count, hints_before);
  EXPECT_EQ(handler_->WindowStateOf(popup).top_timer, 0u);
}

}  // namespace
}  // namespace quorvane
