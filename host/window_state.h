// What the window commands keep: one record for the handler and one per
// window. The desktop has no counterpart for the shadow, corners, border
// colour, task-bar preview and input method: those commands keep their
// values here and change nothing on screen.
#ifndef VELMORA_HOST_WINDOW_STATE_H_
#define VELMORA_HOST_WINDOW_STATE_H_

#include <cstdint>
#include <optional>

#include "common/screen_geometry.h"
#include "host/window_style.h"

namespace quorvane {

struct WindowCommandSettings {
  int min_width = 100;  // minimum frame size of the main window
  int min_height = 100;
  bool fixed_size = false;  // the main window's size is pinned
  bool shadow = false;
  int magnet_threshold = 30;  // snapping distance in pixels
  ScreenPoint ime_position;   // remembered composition point
};

struct WindowRecordState {
  WindowStyleWords style;
  bool magnet = false;
  bool round_corners = false;
  std::optional<std::int32_t> border_colour;  // 0x00BBGGRR
  bool live_preview = true;
  bool ime_open = false;
  ScreenPoint ime_composition;
  // Clock timers of the window; 0: not running.
  unsigned main_loop_timer = 0;
  unsigned move_timer = 0;  // the move-and-resize loop
  unsigned fade_timer = 0;  // the hover fade
  unsigned top_timer = 0;   // the keep-on-top watch
};

}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_STATE_H_
