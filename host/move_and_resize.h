// Moving and resizing the window by the page's pointer drag: the window
// manager's own move or resize, or the program's loop that follows the
// pointer every 10 ms while the window holds the pointer grab, with edge
// snapping to the work area.
#ifndef VELMORA_HOST_MOVE_AND_RESIZE_H_
#define VELMORA_HOST_MOVE_AND_RESIZE_H_

#include <optional>
#include <string_view>

#include "common/screen_geometry.h"
#include "host/message_dispatcher.h"
#include "platform/window.h"

namespace quorvane {

class AppHandler;
class BrowserView;

// Hit codes of the loop, as Windows numbers the parts of a frame.
inline constexpr int kHitCaption = 2;

struct MoveArea {
  std::string_view name;
  bool ignore_case;  // else the name must match exactly
  int hit_code;
  WindowDragEdge edge;  // the window manager's drag
};

// The area of a page's area name; null for no area.
const MoveArea* FindMoveArea(std::string_view name);

// The frame one loop step gives: the start frame moved or resized by the
// pointer's way from where the loop started. A left or top edge stops at
// the minimum size with the opposite edge in place.
ScreenRect LoopFrame(int hit_code, const ScreenRect& start, ScreenPoint start_cursor,
                     ScreenPoint cursor, int min_width, int min_height);

// The magnet: a frame dragged by the caption whose left or top edge lies
// inside the work area and within the threshold of that edge (else whose
// right or bottom edge does) is pulled onto it. Nullopt when the window's
// magnet is off or no move has started.
std::optional<ScreenRect> SnapToWorkArea(AppHandler& handler, BrowserView& window,
                                         const ScreenRect& dragged);

namespace receivers {

bool BeginMove(const PageMessage& message);
bool BeginMoveAndResize(const PageMessage& message);
// Stops following the pointer; the loop's timer idles until the next start.
bool EndMoveAndResize(const PageMessage& message);

}  // namespace receivers
}  // namespace quorvane

#endif  // VELMORA_HOST_MOVE_AND_RESIZE_H_
