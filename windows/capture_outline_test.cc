/*
 * Checks the two outline helpers with fixed inputs. Free lines of two points or fewer give no
 * outline, while the points themselves, repeats included, keep their order and count. Bounding
 * boxes end one pixel past the extreme points.
 */
#include "windows/capture_outline.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Points = std::vector<ScreenPoint>;

TEST(CaptureOutlineTest, VerticesOfFreeLines) {
  struct Case {
    const char* what;
    Points points;
    Points outline;
  };
  // In the straight-line case only the inner point changes: it moves from (10, 0) to (10, 5), so
  // the outline is not a flat line.
  const Case cases[] = {
      {"no points", {}, {}},
      {"two points draw nothing", {{1, 1}, {9, 9}}, {}},
      {"a straight line: the inner point moves off it",
       {{0, 0}, {10, 0}, {20, 0}},
       {{0, 0}, {10, 5}, {20, 0}}},
      {"a repeated point keeps its place", {{0, 0}, {0, 0}, {5, 5}}, {{0, 0}, {0, 0}, {5, 5}}},
      {"ends are their own points",
       {{3, 4}, {3, 4}, {3, 4}, {7, 1}},
       {{3, 4}, {3, 4}, {3, 4}, {7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FreeLineOutline(c.points), c.outline);
  }
}

TEST(CaptureOutlineTest, BoundingBoxIncludesEdgePixels) {
  EXPECT_TRUE(PointsBoundingBox({}).empty());
  // A single point {4, 5} gives a one-pixel box {4, 5, 5, 6}.
  EXPECT_EQ(PointsBoundingBox({{4, 5}}), (ScreenRect{4, 5, 5, 6}));
  // x spans -2..4 and y spans 1..9, so the box is {-2, 1, 5, 10}.
  EXPECT_EQ(PointsBoundingBox({{4, 5}, {-2, 9}, {3, 1}}), (ScreenRect{-2, 1, 5, 10}));
}

}  // namespace
}  // namespace quorvane
