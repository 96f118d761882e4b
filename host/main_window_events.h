// The main window's events as page callbacks: position and size, focus and
// activation, the window manager's minimize, maximize and restore (refused
// by undoing them, since X11 lets no client veto them), scale changes,
// monitor changes and suspend. Popups share the focus routine.
#ifndef VELMORA_HOST_MAIN_WINDOW_EVENTS_H_
#define VELMORA_HOST_MAIN_WINDOW_EVENTS_H_

#include <memory>
#include <span>
#include <string>

#include "common/screen_geometry.h"
#include "platform/window.h"

namespace quorvane {

class AppHandler;
class BrowserView;

// "onAppChangePosition(" with its sixteen arguments for a window whose frame
// is `frame`, on the nearest of `monitors` (96 DPI and an empty monitor when
// there is none).
std::string ChangePositionCall(const ScreenRect& frame, bool moving_or_sizing, bool maximized,
                               bool iconified, std::span<const MonitorArea> monitors);

// The receiver of `view`'s window events: the whole procedure for the main
// window, the focus routine for a popup.
std::unique_ptr<WindowObserver> MakeWindowEventReceiver(AppHandler& handler, BrowserView& view);

// Whether one of the browsers' windows has the keyboard focus.
bool IsAnyBrowserFocused(AppHandler& handler);

// A window of the program lost the keyboard focus: the main window leaves
// full screen, the page hears "onAppKillFocus();", and once the focus has
// settled without reaching another of the program's windows,
// "onAppLostFocus();".
void OnKillFocus(AppHandler& handler);

// The activation step the page's SetActive, SetInactive and SetFocus run.
void MainWindowActivationStep(AppHandler& handler, BrowserView& window, bool active);

enum class SystemCommand { kRestore, kMaximize, kMinimize };

// A minimize, maximize or restore of the main window asked by the user:
// refused before the page has shown the window and while a dialog is modal;
// otherwise reported with "onAppBeforeSize(" and carried out, except that a
// minimized window is not restored (the page restores it). True when it is
// carried out.
bool RunSystemCommand(AppHandler& handler, SystemCommand command);

// The monitors changed; the computer is about to sleep.
void OnDisplayChanged(AppHandler& handler);
void OnSuspend(AppHandler& handler);

// Stops the handler-wide timers of the main window's events.
void StopMainWindowTimers(AppHandler& handler);

}  // namespace quorvane

#endif  // VELMORA_HOST_MAIN_WINDOW_EVENTS_H_
