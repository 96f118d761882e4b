// Where the placement commands put a popup and how large they make it. All
// values are physical desktop pixels; a popup's size (pw, ph) is its frame's.
// Results are clamped to 32 bits.
#ifndef VELMORA_WINDOWS_POPUP_PLACEMENT_H_
#define VELMORA_WINDOWS_POPUP_PLACEMENT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/screen_geometry.h"
#include "common/value_tree.h"
#include "platform/window.h"

namespace quorvane {

// The page's size rounded up to whole pixels, no scaling; nullopt for a
// number that is not finite or does not fit 32 bits.
std::optional<WindowSize> PopupSizeFromPage(double width, double height);

// The monitor nearest to `rect`; its work area or its whole rectangle.
std::optional<ScreenRect> AreaNearest(const ScreenRect& rect, std::span<const MonitorArea> monitors,
                                      bool work_area);

struct CursorPlacement {
  ScreenPoint point;
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
  std::int32_t width_hint = 0;  // the width the right-edge test uses at least
  bool rightwards = true;
  bool downwards = true;
};

// Beside the point in the preferred directions, flipped to the other side at
// the area's edges; a popup that fits on neither side ends right of (below)
// the point.
ScreenPoint PlaceBesideCursor(const CursorPlacement& placement, WindowSize popup,
                              const ScreenRect& area);

// One anchor candidate of "SetPopupPositionByRect".
struct AnchorCandidate {
  std::int32_t left = 0, top = 0;
  std::int32_t width = 0, height = 0;  // 96-DPI pixels
  std::int32_t offset_x = 0, offset_y = 0;
  std::string horizontal_base, vertical_base;
  bool fixed_x = false, fixed_y = false;
};

// The candidate an element describes: an object with all ten keys, each of
// its kind; nullopt otherwise.
std::optional<AnchorCandidate> ReadAnchorCandidate(const ValueTree& element);

// The first usable candidate's position; nullopt when every candidate was
// skipped (or there are none). A candidate with a fixed axis that does not
// fit is given up unless it is the last, which is pushed into the area.
std::optional<ScreenPoint> PlaceBesideAnchor(const ValueTree& candidates, WindowSize popup,
                                             std::span<const MonitorArea> monitors, bool work_area);

// Where a new popup is parked while the DPI flag is set: the top-left
// corner of the monitor nearest to `next_position`, or its bottom-right
// corner (less the popup's size) when the pointer lies in the popup-sized
// rectangle at the top-left corner. Nullopt without monitors.
struct ParkedPopup {
  ScreenPoint corner;
  double scale = 1.0;  // the monitor's DPI / 96
};
std::optional<ParkedPopup> ParkNewPopup(ScreenPoint next_position, WindowSize popup,
                                        std::optional<ScreenPoint> pointer,
                                        std::span<const MonitorArea> monitors);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_POPUP_PLACEMENT_H_
