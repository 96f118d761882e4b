// The outline shown around a free line drawn during a capture: each inner
// point moved about 5.7 pixels (half the frame width times the square root of
// two) off the line, turned by the bend's angle.
#ifndef VELMORA_WINDOWS_CAPTURE_OUTLINE_H_
#define VELMORA_WINDOWS_CAPTURE_OUTLINE_H_

#include <vector>

#include "common/screen_geometry.h"

namespace quorvane {

// One vertex per point; empty for two points or fewer. The first and the
// last vertex are their points, and so is an inner vertex whose turned
// vector has no length.
std::vector<ScreenPoint> FreeLineOutline(const std::vector<ScreenPoint>& points);

// The smallest rectangle holding every point, both edges included; empty
// without points.
ScreenRect PointsBoundingBox(const std::vector<ScreenPoint>& points);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_CAPTURE_OUTLINE_H_
