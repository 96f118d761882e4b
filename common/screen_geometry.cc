/*
 * Places rectangles against a set of monitors: it intersects rectangles, picks the monitor a
 * rectangle belongs to, tests whether any part lies outside every monitor, and shifts a rectangle
 * into its monitor's work area. NearestMonitorIndex prefers the largest overlap and falls back to
 * the smallest gap, and FitRectToWorkArea moves the rectangle into the work area of the monitor it
 * picks. IsRectPartlyOffScreen keeps a list of pieces not yet covered and cuts each monitor out of
 * every piece in turn.
 */
#include "common/screen_geometry.h"

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

std::int64_t Area(const ScreenRect& rect) {
  // An empty rectangle counts as 0 whatever its sides hold.
  return rect.empty() ? 0 : rect.width() * rect.height();
}

// Squared distance between two rectangles; 0 when they touch or overlap.
std::int64_t DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
  // The x gap: with a ending at 100 and b starting at 130, b.left - a.right is 30 and the other
  // term is negative, so dx is 30; overlap or touching gives 0. Widening before subtracting keeps
  // far-apart edges from overflowing.
  const std::int64_t dx =
      std::max<std::int64_t>({0, std::int64_t{b.left} - a.right, std::int64_t{a.left} - b.right});
  const std::int64_t dy =
      std::max<std::int64_t>({0, std::int64_t{b.top} - a.bottom, std::int64_t{a.top} - b.bottom});
  // Left squared: comparing squares orders distances the same way and needs no floating point.
  return dx * dx + dy * dy;
}

// The parts of `piece` outside `monitor`, appended to `out`: the bands above
// and below the intersection at the piece's full width, then those left and
// right of it between the intersection's top and bottom.
void CutMonitorFromPiece(const ScreenRect& piece, const ScreenRect& monitor,
                         std::vector<ScreenRect>* out) {
  const std::optional<ScreenRect> cut = IntersectRects(piece, monitor);
  if (!cut) {
    out->push_back(piece);
    return;
  }
  // The bands do not overlap: top and bottom span the full width, left and right only the cut's
  // height. Piece (0,0,100,100) minus monitor (50,0,200,100) gives cut (50,0,100,100); only the
  // left band (0,0,50,100) is nonempty.
  const ScreenRect bands[] = {
      {piece.left, piece.top, piece.right, cut->top},
      {piece.left, cut->bottom, piece.right, piece.bottom},
      {piece.left, cut->top, cut->left, cut->bottom},
      {cut->right, cut->top, piece.right, cut->bottom},
  };
  for (const ScreenRect& band : bands) {
    // Empty bands are dropped, so a fully covered piece adds nothing.
    if (!band.empty()) out->push_back(band);
  }
}

}  // namespace

std::optional<ScreenRect> IntersectRects(const ScreenRect& a, const ScreenRect& b) {
  ScreenRect cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  if (a.empty() || b.empty() || cut.empty()) return std::nullopt;
  return cut;
}

std::optional<std::size_t> NearestMonitorIndex(const ScreenRect& rect,
                                               std::span<const MonitorArea> monitors) {
  if (monitors.empty()) return std::nullopt;
  std::size_t best = 0;
  // Only a strictly larger area replaces the best, so ties keep the earlier monitor and zero
  // overlap everywhere leaves the choice to the distance pass.
  std::int64_t best_overlap = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::optional<ScreenRect> cut = IntersectRects(rect, monitors[i].bounds);
    const std::int64_t overlap = cut ? Area(*cut) : 0;
    if (overlap > best_overlap) {
      best_overlap = overlap;
      best = i;
    }
  }
  if (best_overlap > 0) return best;
  // No overlap: the smallest gap wins, and ties again go to the earlier monitor.
  std::int64_t best_distance = DistanceSquared(rect, monitors[0].bounds);
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    const std::int64_t distance = DistanceSquared(rect, monitors[i].bounds);
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

bool IsRectPartlyOffScreen(const ScreenRect& rect, std::span<const MonitorArea> monitors) {
  // Holds the parts of rect that none of the monitors handled so far covers.
  std::vector<ScreenRect> pieces{rect};
  for (const MonitorArea& monitor : monitors) {
    std::vector<ScreenRect> outside;
    for (const ScreenRect& piece : pieces) CutMonitorFromPiece(piece, monitor.bounds, &outside);
    pieces = std::move(outside);
    // Stops early once the whole rectangle is covered.
    if (pieces.empty()) break;
  }
  // With no monitors the whole rectangle remains and counts as off screen; an empty rect also
  // remains, since IntersectRects gives no cut for it.
  return !pieces.empty();
}

ScreenRect FitRectToWorkArea(const ScreenRect& rect, std::span<const MonitorArea> monitors) {
  const std::optional<std::size_t> index = NearestMonitorIndex(rect, monitors);
  // No monitors: the rectangle comes back unchanged.
  if (!index) return rect;
  const ScreenRect& work = monitors[*index].work_area;
  auto shift = [](std::int32_t low, std::int32_t high, std::int32_t area_low,
                  std::int32_t area_high) {
    // Left at -20 with work left 0 gives +20. A rectangle wider than the area is aligned to its
    // low side, which is checked first.
    if (low < area_low) return std::int64_t{area_low} - low;
    if (high > area_high) return std::int64_t{area_high} - high;
    return std::int64_t{0};
  };
  const std::int64_t dx = shift(rect.left, rect.right, work.left, work.right);
  const std::int64_t dy = shift(rect.top, rect.bottom, work.top, work.bottom);
  // Only moved, never resized.
  return ScreenRect{
      static_cast<std::int32_t>(rect.left + dx), static_cast<std::int32_t>(rect.top + dy),
      static_cast<std::int32_t>(rect.right + dx), static_cast<std::int32_t>(rect.bottom + dy)};
}

}  // namespace quorvane
