/*
 * Turns a page's placement numbers into a frame rectangle, and a page point into a desktop point.
 * PlaceWindow adds the current decoration to the client size and ceils the target rectangle to
 * find its monitor. It then scales the size by one of three rules. Every double passes CeilToInt,
 * so a non-finite or out-of-int value ends in nullopt.
 */
#include "host/window_placement.h"

#include <cmath>
#include <cstdint>

namespace quorvane {
namespace {

// ceil, then conversion to int; nullopt where the conversion is undefined.
std::optional<std::int32_t> CeilToInt(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double up = std::ceil(value);
  // Casting a double outside int range is undefined, hence the check before the cast.
  if (up < INT32_MIN || up > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(up);
}

std::optional<ScreenRect> CeilRect(double x, double y, double w, double h) {
  // Edges are ceiled from the sums, so 10.2 + 800 gives 811.
  auto left = CeilToInt(x), top = CeilToInt(y), right = CeilToInt(x + w), bottom = CeilToInt(y + h);
  if (!left || !top || !right || !bottom) return std::nullopt;
  return ScreenRect{*left, *top, *right, *bottom};
}

std::optional<double> DpiScale(const ScreenRect& rect, std::span<const MonitorArea> monitors) {
  std::optional<std::size_t> index = NearestMonitorIndex(rect, monitors);
  if (!index) return std::nullopt;
  return monitors[*index].scale;
}

}  // namespace

std::optional<ScreenRect> PlaceWindow(const ScreenRect& frame, WindowSize client,
                                      const PlacementRequest& request, PlacementScaling scaling,
                                      std::span<const MonitorArea> monitors) {
  const double x = request.x, y = request.y;
  // Frame less client is the decoration: an 810 × 635 frame around 800 × 600 adds 10 and 35.
  double w = request.width + static_cast<double>(frame.width() - client.width);
  double h = request.height + static_cast<double>(frame.height() - client.height);
  std::optional<ScreenRect> target = CeilRect(x, y, w, h);
  if (!target) return std::nullopt;
  std::optional<double> target_scale = DpiScale(*target, monitors);
  std::optional<double> current_scale = DpiScale(frame, monitors);

  switch (scaling) {
    case PlacementScaling::kBetweenMonitors:
      if (target_scale && current_scale) {
        // 600 going from a 1.5 monitor to a 1.0 one gives 600 / 1.5 × 1.0 = 400.
        w = w / *current_scale * *target_scale;
        h = h / *current_scale * *target_scale;
      }
      break;
    case PlacementScaling::kByTargetDpi:
      if (target_scale) {
        w = *target_scale * w;
        h = *target_scale * h;
      }
      break;
    case PlacementScaling::kWhenDpiDiffers:
      // One scale serves both axes here (DPI is 96 × scale either way).
      if (target_scale && current_scale && *current_scale != *target_scale) {
        // This uses the current scale, not the target's: 400 at 1.5 becomes 600 even on a 1.0
        // target.
        w = w * *current_scale;
        h = h * *current_scale;
      }
      break;
  }

  std::optional<std::int32_t> width = CeilToInt(w), height = CeilToInt(h);
  if (!width || !height) return std::nullopt;
  ScreenPoint origin{target->left, target->top};
  // kBetweenMonitors keeps the unscaled target's origin and is never fitted to the work area.
  if (scaling != PlacementScaling::kBetweenMonitors) {
    std::optional<ScreenRect> scaled = CeilRect(x, y, w, h);
    if (!scaled) return std::nullopt;
    // A rectangle spanning 1500 to 2300 on a 1920-wide monitor is moved to left 1120.
    if (IsRectPartlyOffScreen(*scaled, monitors)) scaled = FitRectToWorkArea(*scaled, monitors);
    origin = {scaled->left, scaled->top};
  }
  // Summed in 64 bits, so a far origin plus the width cannot overflow before the check.
  std::int64_t right = std::int64_t{origin.x} + *width, bottom = std::int64_t{origin.y} + *height;
  if (right > INT32_MAX || bottom > INT32_MAX) return std::nullopt;
  return ScreenRect{origin.x, origin.y, static_cast<std::int32_t>(right),
                    static_cast<std::int32_t>(bottom)};
}

ScreenPoint WindowPointToDesktop(const ScreenRect& frame, ScreenPoint page_point,
                                 std::span<const MonitorArea> monitors) {
  std::optional<double> scale = DpiScale(frame, monitors);
  if (!scale) return page_point;
  // Out-of-range results saturate: the menu then opens at the desktop's edge.
  auto axis = [&](std::int32_t page, std::int32_t origin) {
    // 96 × scale / 96 is the scale itself. trunc cuts 1.25 × 10 = 12.5 to 12.
    double value = std::trunc(96.0 * *scale / 96.0 * page) + origin;
    if (!(value >= INT32_MIN)) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
  };
  return ScreenPoint{axis(page_point.x, frame.left), axis(page_point.y, frame.top)};
}

}  // namespace quorvane
