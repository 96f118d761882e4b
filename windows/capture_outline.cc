/*
 * Builds the outline around a drawn free line by pushing each inner point a fixed distance along
 * its incoming segment vector, rotated by an angle derived from the bend. It also computes the
 * bounding box of a point list, with exclusive right and bottom edges.
 */
#include "windows/capture_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/vector_angle.h"

namespace quorvane {
namespace {

constexpr int kBorderWidth = 8;
constexpr double kPi = 3.141592;  // the outline's own approximation

}  // namespace

std::vector<ScreenPoint> FreeLineOutline(const std::vector<ScreenPoint>& points) {
  const std::size_t n = points.size();
  if (n <= 2) return {};
  std::vector<ScreenPoint> vertices(points);
  // (8 / 2) × √2 ≈ 5.657 pixels.
  const double offset = (kBorderWidth / 2) * std::sqrt(2.0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::int32_t d1x = points[i].x - points[i - 1].x;
    const std::int32_t d1y = points[i].y - points[i - 1].y;
    const std::int32_t d2x = points[i + 1].x - points[i].x;
    const std::int32_t d2y = points[i + 1].y - points[i].y;
    const double a1 = VectorAngleDegrees(d1x, d1y);
    const double a2 = VectorAngleDegrees(d2x, d2y);
    // The turn angle is the incoming segment's angle minus half the change of direction to the
    // outgoing segment, converted to radians with the approximated pi.
    const double t = (a1 - (a2 - a1) * 0.5) * kPi / 180;
    // The incoming vector rotated by t, truncated to whole numbers. When both parts become 0, the
    // point keeps its place.
    const auto rx = static_cast<std::int64_t>(d1x * std::cos(t) - d1y * std::sin(t));
    const auto ry = static_cast<std::int64_t>(d1x * std::sin(t) + d1y * std::cos(t));
    const double length = std::sqrt(static_cast<double>(rx * rx + ry * ry));
    if (length == 0) continue;  // keeps its point
    vertices[i].x =
        static_cast<std::int32_t>(points[i].x + offset * static_cast<double>(rx) / length);
    // The offset is added to x but subtracted from y.
    vertices[i].y =
        static_cast<std::int32_t>(points[i].y - offset * static_cast<double>(ry) / length);
  }
  return vertices;
}

ScreenRect PointsBoundingBox(const std::vector<ScreenPoint>& points) {
  if (points.empty()) return {};
  // Starting from a one-pixel box keeps the right and bottom edges exclusive. For example, points
  // (2, 3) and (5, 1) give left 2, top 1, right 6 and bottom 4.
  ScreenRect box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
  for (const ScreenPoint& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x + 1);
    box.bottom = std::max(box.bottom, p.y + 1);
  }
  return box;
}

}  // namespace quorvane
