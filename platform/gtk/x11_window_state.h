// Questions about other programs' windows and the screen saver, asked of the
// X server. Also used by the host's own full-screen checks.
#ifndef VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_
#define VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_

typedef struct _GdkDisplay GdkDisplay;

namespace quorvane {

// Whether the window manager's active window (_NET_ACTIVE_WINDOW) is in the
// full-screen state (_NET_WM_STATE_FULLSCREEN) and belongs to another
// program (no GDK window of this process). False on other displays.
bool IsOtherProgramFullscreen(GdkDisplay* display);

// Whether the X screen saver runs (the MIT-SCREEN-SAVER extension says "on").
bool IsScreenSaverOn(GdkDisplay* display);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_X11_WINDOW_STATE_H_
