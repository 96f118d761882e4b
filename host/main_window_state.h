// What the main window's event handling, the move-and-resize loop, the
// hover fade and the keep-on-top watch remember between events.
#ifndef VELMORA_HOST_MAIN_WINDOW_STATE_H_
#define VELMORA_HOST_MAIN_WINDOW_STATE_H_

#include <cstdint>
#include <optional>

#include "common/screen_geometry.h"

namespace quorvane {

struct MainWindowState {
  // Held while a dialog of the program is modal: the window manager's
  // minimize, maximize and restore are undone.
  bool modal_open = false;
  // Held by the password dialog: the main window stays iconified.
  bool keep_minimized = false;

  // The user moves or sizes the window through the window manager: set by a
  // configure with a pointer button down, cleared when the button is up.
  bool moving_or_sizing = false;
  unsigned moving_poll_timer = 0;
  // The monitor (its bounds) the window was on at the last scale change.
  std::optional<ScreenRect> last_monitor;
  // Where the last move started, by the window manager or by the loop.
  ScreenRect drag_start_rect;
  ScreenPoint drag_start_cursor;

  // The program's own move-and-resize loop; hit_area 0: none runs.
  int hit_area = 0;
  ScreenRect loop_start_rect;
  ScreenPoint loop_start_cursor;
  ScreenPoint last_cursor;

  // The hover fade.
  int idle_alpha = 255;
  int target_alpha = 0;
  int start_alpha = 0;
  int current_alpha = 255;
  bool hovering = false;
  int hover_margin = 30;
  std::uint64_t fade_tick = 0;
  std::int64_t fade_elapsed = 0;
  std::int64_t fade_duration = 1;

  // Keep-on-top.
  bool always_on_top = false;
  bool foreground_full_screen = false;

  // Focus: whether one of the program's windows had it at the last look,
  // and the pending look after a window lost it.
  bool app_active = false;
  unsigned focus_settle_timer = 0;
};

}  // namespace quorvane

#endif  // VELMORA_HOST_MAIN_WINDOW_STATE_H_
