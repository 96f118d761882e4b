// Where the page's placement commands put a window. The page gives the
// client size; the window keeps its present frame (decorations) around it.
// The size is scaled between monitors' DPIs (96 × the monitor's scale) in one
// of three ways, and two of the ways keep the window on screen.
#ifndef VELMORA_HOST_WINDOW_PLACEMENT_H_
#define VELMORA_HOST_WINDOW_PLACEMENT_H_

#include <optional>
#include <span>

#include "common/screen_geometry.h"
#include "platform/window.h"

namespace quorvane {

enum class PlacementScaling {
  // The size goes from the current monitor's DPI to the target's; no
  // on-screen correction.
  kBetweenMonitors,
  // The size is scaled by the target monitor's DPI / 96, then kept on screen.
  kByTargetDpi,
  // Each dimension is scaled by the current monitor's DPI / 96 only when the
  // two monitors' DPIs differ, then kept on screen.
  kWhenDpiDiffers,
};

struct PlacementRequest {
  double x = 0, y = 0, width = 0, height = 0;  // the page's numbers, client size
};

// The new frame rectangle; nullopt when a number is not finite or a result
// does not fit an int (the window then stays where it is).
std::optional<ScreenRect> PlaceWindow(const ScreenRect& frame, WindowSize client,
                                      const PlacementRequest& request, PlacementScaling scaling,
                                      std::span<const MonitorArea> monitors);

// The desktop point of a point given relative to the window's top-left
// corner in page units: scaled by the window's monitor, unscaled and taken as
// a desktop point when no monitor is known.
ScreenPoint WindowPointToDesktop(const ScreenRect& frame, ScreenPoint page_point,
                                 std::span<const MonitorArea> monitors);

}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_PLACEMENT_H_
