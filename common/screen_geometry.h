// Rectangles on the desktop and the monitors that show them, in physical
// pixels, with the rules windows are placed by: which monitor is nearest to
// a rectangle, whether a rectangle lies partly off every monitor, and how a
// rectangle is moved into a work area.
#ifndef VELMORA_COMMON_SCREEN_GEOMETRY_H_
#define VELMORA_COMMON_SCREEN_GEOMETRY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quorvane {

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Right and bottom are exclusive, as in a Windows RECT.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
  bool operator==(const ScreenRect&) const = default;
};

struct MonitorArea {
  ScreenRect bounds;     // the whole monitor
  ScreenRect work_area;  // without panels and docks
  double scale = 1.0;    // physical pixels per logical pixel
  bool primary = false;
  bool operator==(const MonitorArea&) const = default;
};

// The intersection of two rectangles; nullopt when it is empty.
std::optional<ScreenRect> IntersectRects(const ScreenRect& a, const ScreenRect& b);

// The monitor a rectangle belongs to: the one it overlaps most, else the one
// nearest to it (the first of equals wins). Nullopt only without monitors.
std::optional<std::size_t> NearestMonitorIndex(const ScreenRect& rect,
                                               std::span<const MonitorArea> monitors);

// True when some part of `rect` lies on no monitor; an empty rectangle is
// reported as partly off screen.
bool IsRectPartlyOffScreen(const ScreenRect& rect, std::span<const MonitorArea> monitors);

// `rect` moved into the work area of its nearest monitor, keeping its size:
// a rectangle wider than the work area is aligned to the left edge only when
// it starts left of it. Unchanged without monitors.
ScreenRect FitRectToWorkArea(const ScreenRect& rect, std::span<const MonitorArea> monitors);

}  // namespace quorvane

#endif  // VELMORA_COMMON_SCREEN_GEOMETRY_H_
