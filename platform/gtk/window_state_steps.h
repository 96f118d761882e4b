// A window's state change split into the program's part and the user's.
//
// GDK reads the window manager's state afresh at each notification, so one
// state event can carry two changes: a restore the program asked for and a
// maximize the window manager carried out just after it, when the program
// read the state only once both were done. Each change must reach the
// observer as whoever made it; one flag saying "the program's" for the whole
// event would swallow the user's maximize.
#ifndef VELMORA_PLATFORM_GTK_WINDOW_STATE_STEPS_H_
#define VELMORA_PLATFORM_GTK_WINDOW_STATE_STEPS_H_

#include <optional>
#include <vector>

#include "platform/window.h"

namespace quorvane {

// State changes the program asked for that the window has not yet shown.
struct AskedWindowState {
  std::optional<bool> iconified;
  std::optional<bool> maximized;
};

struct WindowStateStep {
  WindowStateFlags before;
  WindowStateFlags after;
  bool by_program = false;
  bool operator==(const WindowStateStep&) const = default;
};

// The steps from `before` to `after`: first the flags that went where the
// program asked (those leave `asked`), then the others as the user's. No
// step when nothing changed.
std::vector<WindowStateStep> SplitStateChange(WindowStateFlags before, WindowStateFlags after,
                                              AskedWindowState& asked);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_WINDOW_STATE_STEPS_H_
