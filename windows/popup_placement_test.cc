/*
 * Table-driven tests of the placement helpers and of the two key functions. Each case is labelled
 * with SCOPED_TRACE, so a failing row names itself. The Monitor helper builds monitors whose work
 * area is the bounds less a 40-pixel panel at the bottom, so the work-area and whole-monitor rows
 * differ by those 40 pixels. The anchor tests place a 300 x 200 popup and the parking tests an 800
 * x 600 one.
 */
#include "windows/popup_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "windows/popup_key.h"

namespace quorvane {
namespace {

// The work area keeps the left, top and right of the bounds and only raises the bottom by `panel`;
// the last field is left false.
MonitorArea Monitor(ScreenRect bounds, double scale, int panel = 40) {
  return {bounds, {bounds.left, bounds.top, bounds.right, bounds.bottom - panel}, scale, false};
}

// Rounding goes up even for negatives, so -0.5 becomes 0. 2147483647.5 rounds to 2147483648, which
// no longer fits, while 2147483647.0 still does.
TEST(PopupPlacementTest, SizeIsRoundedUpWithoutScaling) {
  struct Case {
    double width, height;
    std::optional<WindowSize> size;
  } cases[] = {
      {100.2, 50.0, WindowSize{101, 50}},
      {-0.5, 1.0, WindowSize{0, 1}},
      {2147483647.0, 1, WindowSize{INT32_MAX, 1}},
      {2147483647.5, 1, std::nullopt},
      {std::nan(""), 1, std::nullopt},
      {1, std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    // Tracing by width is enough here because no two cases share a width.
    SCOPED_TRACE(c.width);
    EXPECT_EQ(PopupSizeFromPage(c.width, c.height), c.size);
  }
}

// Expected points traced on the 1920 x 1040 area: the right-edge row gives 1800 - 300 - 10 = 1490.
// Leftwards with room gives 1000 - 300 - 10 = 690 and 500 - 200 - 10 = 290. The bottom-edge row
// gives 1000 - 200 - 5 = 795, and upwards without room goes back below to 50 + 5 = 55.
TEST(PopupPlacementTest, BesideTheCursor) {
  const ScreenRect area{0, 0, 1920, 1040};
  struct Case {
    const char* what;
    CursorPlacement placement;
    WindowSize popup;
    ScreenPoint expected;
  } cases[] = {
      {"fits right and below", {{100, 100}, 10, 20, 0, true, true}, {300, 200}, {110, 120}},
      {"right edge: left of the point",
       {{1800, 100}, 10, 0, 0, true, true},
       {300, 200},
       {1490, 100}},
      {"width hint flips, position uses the width",
       {{1700, 100}, 0, 0, 400, true, true},
       {1, 1},
       {1699, 100}},
      {"hint below the width changes nothing",
       {{100, 100}, 0, 0, 50, true, true},
       {300, 1},
       {100, 100}},
      {"leftwards when there is room",
       {{1000, 500}, 10, 10, 0, false, false},
       {300, 200},
       {690, 290}},
      {"leftwards without room: right of the point",
       {{100, 500}, 10, 10, 0, false, true},
       {300, 200},
       {110, 510}},
      {"fits on neither side: right of the point",
       {{1000, 100}, 0, 0, 0, true, true},
       {2000, 100},
       {1000, 100}},
      {"bottom edge: above", {{100, 1000}, 0, 5, 0, true, true}, {300, 200}, {100, 795}},
      {"upwards without room: below", {{100, 50}, 0, 5, 0, true, false}, {300, 200}, {100, 55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceBesideCursor(c.placement, c.popup, area), c.expected);
  }
}

// Builds a complete candidate with all ten keys; the tests erase or retype one key to make an
// unreadable element.
ValueTree Candidate(int left, int top, int width, int height, const char* horizontal,
                    const char* vertical, bool fixed_x = false, bool fixed_y = false,
                    int offset_x = 0, int offset_y = 0) {
  return {{"left", left},
          {"top", top},
          {"width", width},
          {"height", height},
          {"offsetX", offset_x},
          {"offsetY", offset_y},
          {"horizontalBase", horizontal},
          {"verticalBase", vertical},
          {"fixedX", fixed_x},
          {"fixedY", fixed_y}};
}

// Worked rows: right-right with offsets gives 500 + 50 - 300 + 3 = 253 and 500 + 20 - 200 - 4 =
// 316. The touching row puts the fixed candidate at 1570 + 50 = 1620, and 1620 + 300 equals 1920,
// which counts as not fitting. The bottom rows give 1040 - 200 = 840 in the work area and 1080 -
// 200 = 880 on the whole monitor.
TEST(PopupPlacementTest, BesideAnAnchor) {
  const std::vector<MonitorArea> at96 = {Monitor({0, 0, 1920, 1080}, 1.0)};
  const std::vector<MonitorArea> at144 = {Monitor({0, 0, 2880, 1620}, 1.5)};
  // One element lacks fixedY and one has a floating width; both are unreadable and are skipped.
  ValueTree missing_fixed_y = Candidate(10, 10, 10, 10, "", "");
  missing_fixed_y.erase("fixedY");
  ValueTree width_as_double = Candidate(10, 10, 10, 10, "", "");
  width_as_double["width"] = 10.5;
  struct Case {
    const char* what;
    std::vector<MonitorArea> monitors;
    ValueTree candidates;
    bool work_area;
    std::optional<ScreenPoint> expected;
  } cases[] = {
      {"empty list", at96, ValueTree::array(), true, std::nullopt},
      {"right-left, bottom-top", at96,
       ValueTree::array({Candidate(100, 100, 50, 20, "right-left", "bottom-top")}), true,
       ScreenPoint{150, 120}},
      {"left-right, top-bottom", at96,
       ValueTree::array({Candidate(500, 500, 50, 20, "left-right", "top-bottom")}), true,
       ScreenPoint{200, 300}},
      {"right-right, bottom-bottom, offsets", at96,
       ValueTree::array(
           {Candidate(500, 500, 50, 20, "right-right", "bottom-bottom", false, false, 3, -4)}),
       true, ScreenPoint{253, 316}},
      {"other words align the near edges", at96,
       ValueTree::array({Candidate(500, 500, 50, 20, "left-left", "Top-Bottom")}), true,
       ScreenPoint{500, 500}},
      {"144 DPI scales the anchor's size", at144,
       ValueTree::array({Candidate(100, 100, 100, 10, "right-left", "bottom-top")}), true,
       ScreenPoint{250, 115}},
      {"the only candidate, fixed, is pushed inside", at96,
       ValueTree::array({Candidate(1800, 100, 50, 20, "right-left", "", true)}), true,
       ScreenPoint{1620, 100}},
      {"a fixed first gives way to the second", at96,
       ValueTree::array({Candidate(1800, 100, 50, 20, "right-left", "", true),
                         Candidate(1800, 100, 50, 20, "left-right", "")}),
       true, ScreenPoint{1500, 100}},
      {"touching the right edge counts as not fitting", at96,
       ValueTree::array(
           {Candidate(1570, 100, 50, 20, "right-left", "", true), Candidate(0, 0, 1, 1, "", "")}),
       true, ScreenPoint{0, 0}},
      {"work area bottom versus monitor bottom", at96,
       ValueTree::array({Candidate(100, 1000, 10, 10, "", "")}), true, ScreenPoint{100, 840}},
      {"monitor bottom", at96, ValueTree::array({Candidate(100, 1000, 10, 10, "", "")}), false,
       ScreenPoint{100, 880}},
      {"left and top pushed in", at96, ValueTree::array({Candidate(-50, -50, 10, 10, "", "")}),
       true, ScreenPoint{0, 0}},
      {"a key missing: nothing", at96, ValueTree::array({missing_fixed_y}), true, std::nullopt},
      {"a key of another kind is skipped, the next used", at96,
       ValueTree::array({width_as_double, Candidate(10, 10, 10, 10, "", "")}), true,
       ScreenPoint{10, 10}},
      {"a skipped last candidate leaves nothing", at96,
       ValueTree::array({Candidate(1800, 100, 50, 20, "right-left", "", true), missing_fixed_y}),
       true, std::nullopt},
      {"no object", at96, ValueTree::array({1, "x"}), true, std::nullopt},
  };
  // In the second-to-last row, the fixed first candidate would be pushed inside if it stood alone;
  // the unreadable element after it makes it not last, so nothing is returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceBesideAnchor(c.candidates, {300, 200}, c.monitors, c.work_area), c.expected);
  }
}

// The second monitor spans 1920 to 4800 at scale 1.5. A point at 9000 lies on neither monitor, and
// the nearest one is the second, so its top-left corner and its scale come back.
TEST(PopupPlacementTest, ANewPopupIsParkedAwayFromThePointer) {
  const std::vector<MonitorArea> two = {Monitor({0, 0, 1920, 1080}, 1.0),
                                        Monitor({1920, 0, 4800, 1620}, 1.5)};
  struct Case {
    const char* what;
    ScreenPoint next;
    std::optional<ScreenPoint> pointer;
    ScreenPoint corner;
    double scale;
  } cases[] = {
      {"top-left of the first", {10, 10}, ScreenPoint{1000, 900}, {0, 0}, 1.0},
      {"pointer there: bottom-right", {10, 10}, ScreenPoint{799, 599}, {1120, 480}, 1.0},
      {"pointer just outside", {10, 10}, ScreenPoint{800, 10}, {0, 0}, 1.0},
      {"second monitor, its scale", {3000, 10}, std::nullopt, {1920, 0}, 1.5},
      {"a point off every monitor: the nearest", {9000, 10}, std::nullopt, {1920, 0}, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ParkedPopup> parked = ParkNewPopup(c.next, {800, 600}, c.pointer, two);
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->corner, c.corner);
    EXPECT_EQ(parked->scale, c.scale);
  }
  // With no monitors there is nothing nearest, so nothing is parked.
  EXPECT_FALSE(ParkNewPopup({0, 0}, {1, 1}, std::nullopt, {}));
}

// Pairs of keysyms that share a code check the case folding of letters and the generic modifier
// codes; the last two keysyms have no code.
TEST(PopupKeyTest, KeysymsNameTheKeysWindowsCodes) {
  struct Case {
    std::uint32_t keysym;
    std::optional<std::uint16_t> code;
  } cases[] = {
      {0xff0d, 13},   {0x0061, 0x41}, {0x0041, 0x41},         {0x0031, 0x31},
      {0xffe1, 0x10}, {0xffe2, 0x10}, {0xffe4, 0x11},         {0xffea, 0x12},
      {0xffbe, 0x70}, {0xffb5, 0x65}, {0x00e9, std::nullopt}, {0x0021, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(VirtualKeyForKeysym(c.keysym), c.code);
  }
}

// A key that is itself the kMenu or kControl code counts as held: 0x12 alone is a system key, 0x12
// with Ctrl is not, and 0x11 with Alt is not. 0x79 is a system key without Ctrl, and 0x78 never
// is.
TEST(PopupKeyTest, SystemKeysAreF10AndKeysWithAltButNotCtrl) {
  struct Case {
    std::uint16_t key;
    bool alt, control, system;
  } cases[] = {
      {0x0D, false, false, false}, {0x42, true, false, true},  {0x12, false, false, true},
      {0x12, false, true, false},  {0x11, true, false, false}, {0x42, true, true, false},
      {0x79, false, false, true},  {0x79, false, true, false}, {0x78, false, false, false},
      {0x10, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " alt " << c.alt << " control " << c.control);
    EXPECT_EQ(IsSystemKeyDown(c.key, c.alt, c.control), c.system);
  }
}

}  // namespace
}  // namespace quorvane
