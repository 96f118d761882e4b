/*
 * Checks the window alpha and its hover fade against a fake desktop pointer and a fake clock:
 * FadeAlpha's truncation and 64-bit range, the rule that keeps the main window opaque while the
 * pointer is within the margin, the focus and visible-popup cases, and how SetWindowAlpha meets
 * the fade timer.
 */
#include "host/alpha_fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

// Each case is start + (target - start) x elapsed / duration, truncated: from 100 to 255 at 50 of
// 500 ms adds 15.5, so 115.
TEST(FadeAlphaTest, TruncatesTowardsZeroAndNeverOverflows) {
  const std::int64_t longest = INT32_MAX;  // 2^31 - 1 ms
  struct Case {
    int start, target;
    std::int64_t elapsed, duration;
    int alpha;
  } cases[] = {
      {255, 100, 0, 500, 255},
      {255, 100, 50, 500, 240},  // 255 - 15.5, truncated towards zero
      {255, 100, 500, 500, 100},
      {100, 255, 50, 500, 115},
      {255, 0, longest - 1, longest, 1},  // 255 x (2^31 - 2) needs 64 bits
      {0, 255, longest - 1, longest, 254},
      {255, 0, longest, longest, 0},
      {255, 100, -7, -7, 100},  // a negative duration reaches the target at once
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FadeAlpha(c.start, c.target, c.elapsed, c.duration), c.alpha)
        << c.start << " " << c.target << " " << c.elapsed << " " << c.duration;
  }
}

class AlphaFadeTest : public HostFixture {
 protected:
  AlphaFadeTest() {
    main_.window.frame = {100, 100, 900, 700};
    main_.window.opacity = 1.0;
  }
  // Turns opacity back into 0..255: an alpha of 51 is stored as 0.2 and reads back as 51.
  int MainAlpha() const { return static_cast<int>(std::lround(main_.window.opacity * 255.0)); }
  unsigned FadeTimer() { return handler_->WindowStateOf(main_).fade_timer; }
};

TEST_F(AlphaFadeTest, HoverKeepsTheWindowOpaqueAndLeavingFadesItToTheIdleAlpha) {
  desktop_.SetPointer(ScreenPoint{80, 400});  // 20 pixels left of the window
  Send(main_, "SetWindowAlphaAim", ValueTree::array({100, 500, 30}));
  ASSERT_NE(FadeTimer(), 0u);
  clock_.Advance(200);
  EXPECT_EQ(MainAlpha(), 255);

  desktop_.SetPointer(ScreenPoint{60, 400});  // 40 pixels away
  std::vector<int> alphas;
  for (int tick = 0; tick < 12; ++tick) {
    clock_.Advance(50);
    alphas.push_back(MainAlpha());
  }
  // The first tick after leaving still reads 255; the next ten follow 255 - 155 x elapsed / 500
  // (at 150 ms, 46.5 truncates to 46, giving 209) and hold at 100 from 500 ms on.
  EXPECT_EQ(alphas, (std::vector<int>{255, 240, 224, 209, 193, 178, 162, 147, 131, 116, 100, 100}));

  desktop_.SetPointer(ScreenPoint{500, 400});
  clock_.Advance(50);
  // Back inside, the next tick sets 255 at once rather than fading up.
  EXPECT_EQ(MainAlpha(), 255);
}

TEST_F(AlphaFadeTest, TheFocusKeepsTheWindowOpaque) {
  desktop_.SetPointer(ScreenPoint{5000, 5000});
  main_.window.focused = true;
  // Idle 0, a 100 ms fade and margin 0 with the pointer far away: only the focus keeps 255, and
  // 500 ms after losing it the fade is over.
  Send(main_, "SetWindowAlphaAim", ValueTree::array({0, 100, 0}));
  clock_.Advance(500);
  EXPECT_EQ(MainAlpha(), 255);
  main_.window.focused = false;
  clock_.Advance(500);
  EXPECT_EQ(MainAlpha(), 0);
}

TEST_F(AlphaFadeTest, AnInvisiblePopupDoesNotKeepTheMainWindowOpaque) {
  FakeBrowserView popup{2};
  OpenPopup(popup, u"note");
  popup.window.frame = {2000, 100, 2200, 300};
  // Alpha 0 makes the popup invisible, so the pointer over it does not count as near.
  Send(popup, "SetWindowAlpha", ValueTree::array({0}));
  desktop_.SetPointer(ScreenPoint{2100, 200});
  Send(main_, "SetWindowAlphaAim", ValueTree::array({50, 100, 10}));
  clock_.Advance(500);
  EXPECT_EQ(MainAlpha(), 50);

  // Visible again, the same popup under the pointer keeps it opaque.
  popup.window.opacity = 1.0;
  clock_.Advance(50);
  EXPECT_EQ(MainAlpha(), 255);
  // The popup is a local; closing it takes its pointer out of the handler's lists before it goes
  // out of scope.
  handler_->OnBeforeClose(popup);
}

TEST_F(AlphaFadeTest, SetWindowAlphaActsAtOnceAndStopsTheFade) {
  for (int bad : {256, -1}) {
    Send(main_, "SetWindowAlpha", ValueTree::array({bad}));
    EXPECT_EQ(main_.window.opacity, 1.0) << bad;
  }
  desktop_.SetPointer(ScreenPoint{5000, 5000});
  // Duration 0: the timer runs, but its ticks leave a directly set alpha alone.
  Send(main_, "SetWindowAlphaAim", ValueTree::array({100, 100, 0}));
  ASSERT_NE(FadeTimer(), 0u);
  Send(main_, "SetWindowAlpha", ValueTree::array({51}));
  EXPECT_EQ(MainAlpha(), 51);
  clock_.Advance(1000);
  EXPECT_EQ(MainAlpha(), 51) << "with duration 0 the tick changes nothing";
  Send(main_, "SetWindowAlpha", ValueTree::array({255}));
  EXPECT_EQ(MainAlpha(), 255);
  EXPECT_EQ(FadeTimer(), 0u);
}

}  // namespace
}  // namespace quorvane
