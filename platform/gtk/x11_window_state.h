// Questions about other programs' windows and the screen saver, asked of the
// X server. Also used by the host's own full-screen checks.
#ifndef VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_
#define VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_

#include <span>

#include "common/screen_geometry.h"

typedef struct _GdkDisplay GdkDisplay;
typedef struct _GdkWindow GdkWindow;

namespace quorvane {

// Whether the window manager's active window (_NET_ACTIVE_WINDOW) is in the
// full-screen state (_NET_WM_STATE_FULLSCREEN) and belongs to another
// program (no GDK window of this process). False on other displays.
bool IsOtherProgramFullscreen(GdkDisplay* display);

// Whether another program's active window covers the whole primary monitor
// of `monitors` (the one it overlaps most) without a frame of the window
// manager's and is no dialog, utility or toolbar window: a full-screen
// program that does not say so.
bool IsOtherProgramCoveringPrimary(GdkDisplay* display, std::span<const MonitorArea> monitors);

// Asks the window manager (_NET_RESTACK_WINDOW) to put `window` directly
// beneath another program's active window; nothing without one.
void StackBelowOtherProgramsActiveWindow(GdkWindow* window);

// Whether the X screen saver runs (the MIT-SCREEN-SAVER extension says "on").
bool IsScreenSaverOn(GdkDisplay* display);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_
