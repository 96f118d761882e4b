/*
 * Tests the lookup of drag areas and the arithmetic of one loop step on their own, then the
 * receivers end to end on the host fixture. The end-to-end tests start the loop under a pointer
 * grab and advance the fake clock in 10 ms ticks, so the loop reads the fake pointer at each tick.
 * They end the loop by releasing the grab or by EndMoveAndResize, hand drags to the window
 * manager, and snap frames with the magnet. Rectangles are left, top, right, bottom, so width() of
 * {100, 500, 300, 600} is 200.
 */
#include "host/move_and_resize.h"

#include <gtest/gtest.h>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

// Some names match in any letter case and others only exactly. "caption" and "Caption" both give
// 2, while "right" gives 11 and "Right" gives nothing, as do "Left-Bottom" and "BOTTOM". Empty and
// unlisted names give no area.
TEST(MoveAreaTest, NamesAreComparedAsTheTableSays) {
  struct Case {
    const char* name;
    int hit;  // 0: no area
  } cases[] = {
      {"caption", 2},       {"Caption", 2},    {"LEFT-TOP", 13},
      {"top", 12},          {"Right-Top", 14}, {"Left", 10},
      {"right", 11},        {"Right", 0},      {"left-bottom", 16},
      {"Left-Bottom", 0},   {"bottom", 15},    {"BOTTOM", 0},
      {"right-bottom", 17}, {"", 0},           {"middle", 0},
  };
  for (const Case& c : cases) {
    const MoveArea* area = FindMoveArea(c.name);
    EXPECT_EQ(area ? area->hit_code : 0, c.hit) << c.name;
  }
}

// The start frame is 800 by 600, the pointer starts at (500, 400) and the minimum is 100 by 100.
// For left-top to (1400, 1400) the pointer moves (900, 1000), which would put the left edge at
// 1000, past the right edge at 900. The left edge stops at 900 - 100 = 800, and the top likewise
// at 600.
TEST(LoopFrameTest, EdgesFollowThePointerAndLeftAndTopStopAtTheMinimum) {
  const ScreenRect start{100, 100, 900, 700};
  const ScreenPoint from{500, 400};
  struct Case {
    int hit;
    ScreenPoint to;
    ScreenRect frame;
  } cases[] = {
      {17, {550, 430}, {100, 100, 950, 730}},    // right-bottom: 850 by 630 at (100, 100)
      {2, {450, 380}, {50, 80, 850, 680}},       // caption: moved
      {13, {300, 250}, {-100, -50, 900, 700}},   // left-top grows
      {13, {1400, 1400}, {800, 600, 900, 700}},  // past the opposite edges: the minimum
      {11, {-500, 900}, {100, 100, -100, 700}},  // right edge: no minimum of its own
      {12, {0, 420}, {100, 120, 900, 700}},      // top: only vertical
      {15, {0, 420}, {100, 100, 900, 720}},     {10, {520, 0}, {120, 100, 900, 700}},
      {99, {0, 0}, {100, 100, 900, 700}},  // no area: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoopFrame(c.hit, start, from, c.to, 100, 100), c.frame) << c.hit;
  }
}

class MoveAndResizeTest : public HostFixture {
 protected:
  MoveAndResizeTest() {
    // One monitor of 1920 by 1080 whose work area ends at 1040; the magnet cases snap against
    // these bounds.
    desktop_.SetMonitors({MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}});
    main_.window.frame = {100, 100, 900, 700};
    main_.window.visible = true;
  }
  FakeWindow& window() { return main_.window; }
};

TEST_F(MoveAndResizeTest, TheLoopFollowsThePointerWhileTheGrabHolds) {
  desktop_.SetPointer(ScreenPoint{500, 400});
  // The loop runs only while the window holds the pointer grab, so the grab is taken before the
  // loop starts.
  Send(main_, "SetCapture");
  ASSERT_TRUE(window().grabbed);
  Send(main_, "BeginMoveAndResize", ValueTree::array({"right-bottom"}));
  desktop_.SetPointer(ScreenPoint{550, 430});
  // One 10 ms tick: the pointer moved (50, 30), so the right-bottom corner goes from (900, 700) to
  // (950, 730).
  clock_.Advance(10);
  EXPECT_EQ(window().frame, (ScreenRect{100, 100, 950, 730}));
  // Dragged below the minimum the frame stays at it.
  desktop_.SetPointer(ScreenPoint{-500, -500});
  clock_.Advance(10);
  // The corner is pulled far past the top-left, and the frame ends 100 by 100 with its top-left
  // kept at (100, 100).
  EXPECT_EQ(window().frame, (ScreenRect{100, 100, 200, 200}));
  main_.scripts.clear();
  // On the next tick the loop finds the grab gone, calls the page once and clears both the hit
  // area and the timer id.
  window().grabbed = false;  // the button's release ends the grab
  clock_.Advance(10);
  EXPECT_EQ(main_.scripts, std::vector<std::string>{"onAppEndMoveAndResize();"});
  EXPECT_EQ(handler_->main_window_state().hit_area, 0);
  EXPECT_EQ(handler_->WindowStateOf(main_).move_timer, 0u);
}

TEST_F(MoveAndResizeTest, EndMoveAndResizeStopsFollowingWithoutTellingThePage) {
  desktop_.SetPointer(ScreenPoint{500, 400});
  Send(main_, "SetCapture");
  Send(main_, "BeginMoveAndResize", ValueTree::array({"caption"}));
  Send(main_, "EndMoveAndResize");
  desktop_.SetPointer(ScreenPoint{600, 400});
  window().grabbed = false;
  main_.scripts.clear();
  // Five ticks pass with a moved pointer and a lost grab, yet the frame stays and the page gets no
  // end call, since the loop stopped at EndMoveAndResize.
  clock_.Advance(50);
  EXPECT_EQ(window().frame, (ScreenRect{100, 100, 900, 700}));
  EXPECT_TRUE(main_.scripts.empty());
}

TEST_F(MoveAndResizeTest, UnknownAreasStartNothingAndCalcDpiHandsTheDragToTheWindowManager) {
  // "Right" matches no area because the table compares that name exactly, so neither a hit area
  // nor a timer is set.
  Send(main_, "BeginMoveAndResize", ValueTree::array({"Right"}));
  EXPECT_EQ(handler_->main_window_state().hit_area, 0);
  EXPECT_EQ(handler_->WindowStateOf(main_).move_timer, 0u);

  // With CalcDpi on, the drag goes to the window manager: the fake records the edge and no loop
  // timer starts.
  Send(main_, "SetCalcDpi", ValueTree::array({true}));
  Send(main_, "BeginMoveAndResize", ValueTree::array({"top"}));
  EXPECT_EQ(window().manager_drags, std::vector<WindowDragEdge>{WindowDragEdge::kTop});
  EXPECT_EQ(handler_->WindowStateOf(main_).move_timer, 0u);
  Send(main_, "BeginMove");
  EXPECT_EQ(window().manager_drags.back(), WindowDragEdge::kMove);
}

TEST_F(MoveAndResizeTest, TheMagnetSnapsACaptionMoveAtEachStep) {
  // A window far narrower than the work area, dragged by the caption so
  // that its left edge would be at 25, 31 and -5.
  main_.window.frame = {100, 500, 300, 600};
  Send(main_, "SetMagnet", ValueTree::array({true}));
  desktop_.SetPointer(ScreenPoint{150, 520});
  Send(main_, "BeginMove");
  ASSERT_TRUE(window().grabbed) << "the magnet runs the program's loop under its own grab";
  EXPECT_TRUE(window().manager_drags.empty());
  struct Step {
    int pointer_x;
    int left;
  } steps[] = {{75, 0}, {81, 31}, {45, -5}, {1770, 1720}, {1745, 1720}, {1735, 1685}};
  for (const Step& step : steps) {
    desktop_.SetPointer(ScreenPoint{step.pointer_x, 520});
    clock_.Advance(10);
    EXPECT_EQ(window().frame.left, step.left) << step.pointer_x;
    EXPECT_EQ(window().frame.width(), 200);
  }
  // The bottom edge within the threshold of the work area's bottom (1040).
  desktop_.SetPointer(ScreenPoint{500, 950});
  // The pointer moved 430 down from 520, so top 500 becomes 930 and bottom 1030, 10 above 1040,
  // and the bottom edge snaps onto it.
  clock_.Advance(10);
  EXPECT_EQ(window().frame.bottom, 1040);
}

TEST_F(MoveAndResizeTest, AnInvisibleFrameLetsTheVisibleEdgeMeetTheWorkArea) {
  main_.window.frame = {100, 500, 300, 600};
  main_.window.visible_frame = ScreenRect{110, 500, 290, 590};  // 10 pixels of shadow left
  Send(main_, "SetMagnet", ValueTree::array({true}));
  desktop_.SetPointer(ScreenPoint{150, 520});
  Send(main_, "BeginMove");
  desktop_.SetPointer(ScreenPoint{70, 520});
  // The pointer moved -80, so the frame's left would be 20 and the visible left 30. The visible
  // edge is pulled to 0, which puts the frame's left at -10.
  clock_.Advance(10);
  EXPECT_EQ(window().frame.left, -10);
}

TEST_F(MoveAndResizeTest, WithoutTheMagnetACaptionDragFollowsThePointerExactly) {
  Send(main_, "SetMagnet", ValueTree::array({false}));
  // With the magnet off the snap gives nothing, even for a frame 5 pixels from the work area's
  // corner.
  EXPECT_FALSE(SnapToWorkArea(*handler_, main_, {5, 5, 805, 605}).has_value());
  desktop_.SetPointer(ScreenPoint{500, 400});
  Send(main_, "SetCapture");
  Send(main_, "BeginMoveAndResize", ValueTree::array({"Caption"}));
  desktop_.SetPointer(ScreenPoint{410, 310});
  // The pointer moved (-90, -90), leaving left and top at 10, close to the work area's edges yet
  // not pulled onto them.
  clock_.Advance(10);
  EXPECT_EQ(window().frame, (ScreenRect{10, 10, 810, 610}));
}

}  // namespace
}  // namespace quorvane
