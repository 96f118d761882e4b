// Where a top-level window and the window manager's frame around it lie,
// read from the X server in its own pixels. GDK answers in its logical
// pixels, rounding the frame up to whole ones: at a scale of 2 an odd frame
// (openbox's is 37 pixels high) would come out a pixel too large.
#ifndef VELMORA_PLATFORM_GTK_X11_WINDOW_FRAME_H_
#define VELMORA_PLATFORM_GTK_X11_WINDOW_FRAME_H_

#include <optional>

#include "common/screen_geometry.h"

typedef struct _GdkWindow GdkWindow;

namespace quorvane {

struct WindowPlace {
  ScreenRect frame;   // the client with the window manager's decorations
  ScreenRect client;  // the window itself
};

// The place of a shown top-level window on the screen: the frame from the
// window manager's _NET_FRAME_EXTENTS, else from the window's ancestor just
// below the root (the frame window a reparenting manager made); without a
// window manager the frame is the client. Nullopt on other displays or when
// the window is gone.
std::optional<WindowPlace> ReadWindowPlace(GdkWindow* window);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_X11_WINDOW_FRAME_H_
