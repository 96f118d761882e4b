// The page's window commands: styles, placement, size limits, visibility,
// transparency, full screen, the system menu, the input method, the icon and
// the main-loop tick. Each is a receiver row's handler (arguments already
// tested) and returns whether it acted.
#ifndef VELMORA_HOST_WINDOW_COMMANDS_H_
#define VELMORA_HOST_WINDOW_COMMANDS_H_

#include "host/message_dispatcher.h"

namespace quorvane {

class AppHandler;

namespace receivers {

// Before its argument test: the main window refuses system commands until
// the page has shown it once.
void MarkShownOnce(AppHandler& handler);

// Shows (maximized again when it is maximized) or hides the main window.
bool SetWindowVisible(const PageMessage& message);

// Style words of the main window: bits or-ed in or cleared, hints updated.
bool AddWindowStyle(const PageMessage& message);
bool RemoveWindowStyle(const PageMessage& message);
bool AddWindowStyleEx(const PageMessage& message);
bool RemoveWindowStyleEx(const PageMessage& message);

// The sender's window at (x, y) with the page's client size (window_placement.h).
bool SetWindowPosition(const PageMessage& message);
bool SetWindowPositionWithDpi(const PageMessage& message);
bool SetWindowPositionWithoutDpi(const PageMessage& message);
// "onAppGetWindowPosition(left, top, width, height, maximized, minimized);"
bool GetWindowPosition(const PageMessage& message);

// Size limits of the main window, applied at once.
bool SetWindowMinSize(const PageMessage& message);
bool FixWindowSize(const PageMessage& message);

// Kept only (no counterpart on this desktop).
bool SetWindowShadow(const PageMessage& message);
bool SetWindowRoundRect(const PageMessage& message);
bool SetWindowBorderColor(const PageMessage& message);
bool SetTaskbarThumnailPreview(const PageMessage& message);
bool SetIME(const PageMessage& message);
bool SetIMEPosition(const PageMessage& message);
bool RememberIMEPosition(const PageMessage& message);
bool RestoreIMEPosition(const PageMessage& message);

// Edge snapping of the sender's window, and its distance.
bool SetMagnet(const PageMessage& message);
bool SetMagnetThreshold(const PageMessage& message);

// Full screen of the main window; from a popup nothing.
bool SetFullScreen(const PageMessage& message);

// The main window's system menu at a point given relative to the sender's
// window in page units.
bool ShowSystemMenu(const PageMessage& message);

// The main window's small icon from base64 ".ico" text; text that is no
// usable icon removes it.
bool SetIcon(const PageMessage& message);

// Starts or stops the sender's 16 ms tick; only the main window's ticks run
// "onAppMainLoop();" in the main page.
bool SetMainLoopTimer(const PageMessage& message);

}  // namespace receivers
}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_COMMANDS_H_
