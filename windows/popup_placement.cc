/*
 * Computes popup sizes and positions in physical desktop pixels from plain numbers and from value
 * trees sent by the page. PlaceBesideCursor flips between the two sides of a point.
 * PlaceBesideAnchor walks a list of anchor candidates, reads each one through ReadAnchorCandidate
 * and scales the anchor's size by its monitor's scale. ParkNewPopup picks a corner of a monitor
 * for a new popup. Monitors are chosen through NearestMonitorIndex; the arithmetic runs in 64 bits
 * and comes back to 32 bits through Clamp32 or CeilTo32.
 */
#include "windows/popup_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

// Saturates rather than wraps: a 64-bit sum such as INT32_MAX + 300 comes back as INT32_MAX.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Rounds up before the range test, so 2147483647.5 becomes 2147483648 and is refused, while
// 2147483647.0 passes; -0.5 rounds up to 0.
std::optional<std::int32_t> CeilTo32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double up = std::ceil(value);
  if (up < INT32_MIN || up > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(up);
}

// Accepts only integer numbers inside the 32-bit range; a floating value is refused even when
// whole, so a width of 10.5 makes the whole candidate unreadable. Unsigned values only need the
// upper bound.
bool IsInt32(const ValueTree& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT32_MAX;
  if (!value.is_number_integer()) return false;
  std::int64_t n = value.get<std::int64_t>();
  return n >= INT32_MIN && n <= INT32_MAX;
}

// The position before the offset of one axis: `a` the anchor's near edge,
// `extent` its scaled size, `size` the popup's.
std::int64_t BaseOffset(const std::string& base, std::int64_t a, std::int64_t extent,
                        std::int64_t size, bool horizontal) {
  // Matches are exact and case-sensitive, so a word such as "Top-Bottom" falls through and aligns
  // the near edges. With left-right the popup ends at the anchor's left edge, with right-left it
  // starts at the scaled far edge, and with right-right the far edges line up.
  if (base == (horizontal ? "left-right" : "top-bottom")) return a - size;
  if (base == (horizontal ? "right-left" : "bottom-top")) return a + extent;
  if (base == (horizontal ? "right-right" : "bottom-bottom")) return a + extent - size;
  return a;
}

}  // namespace

std::optional<WindowSize> PopupSizeFromPage(double width, double height) {
  std::optional<std::int32_t> w = CeilTo32(width), h = CeilTo32(height);
  if (!w || !h) return std::nullopt;
  return WindowSize{*w, *h};
}

std::optional<ScreenRect> AreaNearest(const ScreenRect& rect, std::span<const MonitorArea> monitors,
                                      bool work_area) {
  std::optional<std::size_t> index = NearestMonitorIndex(rect, monitors);
  if (!index) return std::nullopt;
  return work_area ? monitors[*index].work_area : monitors[*index].bounds;
}

ScreenPoint PlaceBesideCursor(const CursorPlacement& p, WindowSize popup, const ScreenRect& area) {
  const std::int64_t x = p.point.x, y = p.point.y, pw = popup.width, ph = popup.height;
  // Only the right-edge test uses the width hint; left_of still subtracts the real width, so a
  // 1-wide popup at x 1700 with hint 400 on a 1920-wide area flips to 1699.
  const std::int64_t extent = std::max<std::int64_t>(pw, p.width_hint);
  const std::int64_t right_of = x + p.offset_x, left_of = x - pw - p.offset_x;
  const std::int64_t below = y + p.offset_y, above = y - ph - p.offset_y;

  std::int64_t px = p.rightwards ? right_of : left_of;
  // The order of the two tests matters: the flip back after the left test makes a popup that fits
  // on neither side end at right_of. The test uses >, so a popup ending exactly on area.right
  // stays where it is.
  if (px + extent > area.right) px = left_of;
  if (px < area.left) px = right_of;
  std::int64_t py = p.downwards ? below : above;
  // The same two-step flip vertically: a popup that runs past the bottom goes above, and one that
  // then runs past the top goes back below.
  if (py + ph > area.bottom) py = above;
  if (py < area.top) py = below;
  return {Clamp32(px), Clamp32(py)};
}

std::optional<AnchorCandidate> ReadAnchorCandidate(const ValueTree& element) {
  // Every key is checked for presence and kind before any is read, so the reads below cannot throw
  // and a partial candidate is never built.
  if (!element.is_object()) return std::nullopt;
  static const char* const kInts[] = {"left", "top", "width", "height", "offsetX", "offsetY"};
  for (const char* key : kInts) {
    auto found = element.find(key);
    if (found == element.end() || !IsInt32(*found)) return std::nullopt;
  }
  for (const char* key : {"horizontalBase", "verticalBase"}) {
    auto found = element.find(key);
    if (found == element.end() || !found->is_string()) return std::nullopt;
  }
  for (const char* key : {"fixedX", "fixedY"}) {
    auto found = element.find(key);
    if (found == element.end() || !found->is_boolean()) return std::nullopt;
  }
  AnchorCandidate c;
  c.left = element["left"].get<std::int32_t>();
  c.top = element["top"].get<std::int32_t>();
  c.width = element["width"].get<std::int32_t>();
  c.height = element["height"].get<std::int32_t>();
  c.offset_x = element["offsetX"].get<std::int32_t>();
  c.offset_y = element["offsetY"].get<std::int32_t>();
  c.horizontal_base = element["horizontalBase"].get<std::string>();
  c.vertical_base = element["verticalBase"].get<std::string>();
  c.fixed_x = element["fixedX"].get<bool>();
  c.fixed_y = element["fixedY"].get<bool>();
  return c;
}

std::optional<ScreenPoint> PlaceBesideAnchor(const ValueTree& candidates, WindowSize popup,
                                             std::span<const MonitorArea> monitors,
                                             bool work_area) {
  if (!candidates.is_array()) return std::nullopt;
  const std::size_t count = candidates.size();
  const std::int64_t pw = popup.width, ph = popup.height;
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<AnchorCandidate> c = ReadAnchorCandidate(candidates[i]);
    if (!c) continue;
    // Last is judged by position in the list, so an unreadable element after a candidate still
    // keeps that candidate from being pushed inside.
    const bool last = i + 1 == count;
    // The inclusive rectangle (left + width - 1) only picks the monitor; a miss there ends the
    // whole search instead of skipping to the next candidate.
    ScreenRect anchor{c->left, c->top, Clamp32(std::int64_t{c->left} + c->width - 1),
                      Clamp32(std::int64_t{c->top} + c->height - 1)};
    std::optional<std::size_t> monitor = NearestMonitorIndex(anchor, monitors);
    if (!monitor) return std::nullopt;
    const MonitorArea& m = monitors[*monitor];
    const ScreenRect area = work_area ? m.work_area : m.bounds;
    // Only the anchor's size is scaled; left, top and the offsets are used as given. At scale 1.5
    // a 100-wide anchor at x 100 with right-left gives x 250.
    const std::int64_t width = CeilTo32(m.scale * c->width).value_or(c->width);
    const std::int64_t height = CeilTo32(m.scale * c->height).value_or(c->height);

    std::int64_t x = BaseOffset(c->horizontal_base, c->left, width, pw, true) + c->offset_x;
    std::int64_t y = BaseOffset(c->vertical_base, c->top, height, ph, false) + c->offset_y;
    // A fixed axis that does not fit skips the candidate, unless it is the last one, which is
    // pushed inside the same way as an axis that is not fixed.
    const bool give_up_x = c->fixed_x && !last, give_up_y = c->fixed_y && !last;
    // The far-edge test uses >=, so touching the right or bottom edge counts as not fitting. The
    // near-edge test runs second, so a popup larger than the area ends aligned to area.left or
    // area.top.
    if (x + pw >= area.right) {
      if (give_up_x) continue;
      x = area.right - pw;
    }
    if (x < area.left) {
      if (give_up_x) continue;
      x = area.left;
    }
    if (y + ph >= area.bottom) {
      if (give_up_y) continue;
      y = area.bottom - ph;
    }
    if (y < area.top) {
      if (give_up_y) continue;
      y = area.top;
    }
    return ScreenPoint{Clamp32(x), Clamp32(y)};
  }
  return std::nullopt;
}

std::optional<ParkedPopup> ParkNewPopup(ScreenPoint next_position, WindowSize popup,
                                        std::optional<ScreenPoint> pointer,
                                        std::span<const MonitorArea> monitors) {
  // A zero-size rectangle at the next popup's position picks its monitor.
  ScreenRect at{next_position.x, next_position.y, next_position.x, next_position.y};
  std::optional<std::size_t> index = NearestMonitorIndex(at, monitors);
  if (!index) return std::nullopt;
  const MonitorArea& m = monitors[*index];
  const std::int64_t right = std::int64_t{m.bounds.left} + popup.width;
  const std::int64_t bottom = std::int64_t{m.bounds.top} + popup.height;
  // The test rectangle is half-open: with an 800 x 600 popup on a monitor at 0, 0, a pointer at
  // 799, 599 is inside and one at 800 is not.
  const bool under_pointer = pointer && pointer->x >= m.bounds.left && pointer->x < right &&
                             pointer->y >= m.bounds.top && pointer->y < bottom;
  ParkedPopup parked;
  parked.scale = m.scale;
  // The bottom-right corner keeps the parked popup away from the pointer: 1920 - 800 and 1080 -
  // 600 give 1120, 480.
  parked.corner = under_pointer ? ScreenPoint{Clamp32(std::int64_t{m.bounds.right} - popup.width),
                                              Clamp32(std::int64_t{m.bounds.bottom} - popup.height)}
                                : ScreenPoint{m.bounds.left, m.bounds.top};
  return parked;
}

}  // namespace quorvane
