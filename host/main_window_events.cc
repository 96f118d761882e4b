/*
 * Turns the main window's platform events into calls on the main page and keeps the shared
 * MainWindowState. MakeWindowEventReceiver records the starting monitor and returns an observer.
 * It passes focus changes of any window to the focus routines, and configure, state and scale
 * events to the main-window routines only while its view is the main browser. A focus loss sends
 * onAppKillFocus at once and onAppLostFocus only after a 20 ms settle. A move with the button held
 * starts a 30 ms poll for its release. State changes the program did not make are reported or
 * undone.
 */
#include "host/main_window_events.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/stored_literal.h"
#include "host/app_handler.h"
#include "host/page_call.h"
#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kGotFocusCall = "onAppGotFocus();";
constexpr StoredLiteral kKillFocusCall = "onAppKillFocus();";
constexpr StoredLiteral kLostFocusCall = "onAppLostFocus();";
constexpr StoredLiteral kExitFullScreenCall = "onAppExitFullScreen();";
constexpr StoredLiteral kExitMoveAndSizeCall = "onAppExitMoveAndSize();";
constexpr StoredLiteral kDisplayChangedCall = "onAppDisplayChanged();";
constexpr StoredLiteral kSuspendCall = "onAppSuspendPC(true);";

// X11 sends the old window's FocusOut before the new one's FocusIn: whether
// the focus left the program is known only after both.
constexpr unsigned kFocusSettleMs = 20;
// How often a move or resize by the window manager looks for the button's
// release (X11 sends no end of the move).
constexpr unsigned kMovingPollMs = 30;

// Without a desktop the list is empty.
std::vector<MonitorArea> Monitors(AppHandler& handler) {
  Desktop* desktop = handler.desktop();
  return desktop ? desktop->Monitors() : std::vector<MonitorArea>();
}

std::optional<MonitorArea> NearestMonitor(const ScreenRect& frame,
                                          std::span<const MonitorArea> monitors) {
  std::optional<std::size_t> index = NearestMonitorIndex(frame, monitors);
  if (!index) return std::nullopt;
  return monitors[*index];
}

// Scale times 96, rounded: 1.25 gives 120 and 1.5 gives 144. No monitor, or a scale that is not
// above zero, gives 96.
unsigned Dpi(const std::optional<MonitorArea>& monitor) {
  if (!monitor || !(monitor->scale > 0)) return 96;
  return static_cast<unsigned>(std::lround(monitor->scale * 96.0));
}

// Zeroes the id even without a clock, so 0 reads as no running timer.
void StopTimer(AppHandler& handler, unsigned& timer) {
  if (timer != 0 && handler.clock() != nullptr) handler.clock()->StopTimer(timer);
  timer = 0;
}

// The command as three flags, then the state before it: restoring an iconified window gives true,
// false, false, false, true.
std::string BeforeSizeCall(SystemCommand command, WindowStateFlags before) {
  return PageCall("onAppBeforeSize")
      .Bool(command == SystemCommand::kRestore)
      .Bool(command == SystemCommand::kMaximize)
      .Bool(command == SystemCommand::kMinimize)
      .Bool(before.maximized)
      .Bool(before.iconified)
      .Script();
}

// Puts the window back into the state the window manager took it out of.
// The calls are the program's own, so their events are not commands again.
void Undo(Window& window, WindowStateFlags before, WindowStateFlags after) {
  if (before.maximized != after.maximized) {
    if (before.maximized) {
      window.Maximize();
    } else {
      window.Unmaximize();
    }
  }
  if (before.iconified != after.iconified) {
    if (before.iconified) {
      window.Iconify();
    } else {
      window.Deiconify();
    }
  }
}

// Carries moving_or_sizing, so reports made during a window-manager drag say so.
void ReportPosition(AppHandler& handler, BrowserView& view) {
  Window& window = view.GetWindow();
  std::vector<MonitorArea> monitors = Monitors(handler);
  view.RunScript(ChangePositionCall(window.FrameRect(),
                                    handler.main_window_state().moving_or_sizing,
                                    window.IsMaximized(), window.IsIconified(), monitors));
}

void PollMoving(AppHandler& handler) {
  MainWindowState& state = handler.main_window_state();
  BrowserView* main = handler.GetMainBrowser();
  // The poll keeps firing while the button stays down. On release, or once there is no main
  // browser, it stops, clears the drag and tells the page.
  if (main != nullptr && main->GetWindow().IsPointerButtonDown()) return;
  StopTimer(handler, state.moving_poll_timer);
  state.moving_or_sizing = false;
  handler.RunInMainFrame(DecodeLiteral(kExitMoveAndSizeCall));
}

void OnMainConfigured(AppHandler& handler, BrowserView& view) {
  MainWindowState& state = handler.main_window_state();
  Window& window = view.GetWindow();
  // The program's own loop moves the window with the button down too; that
  // is no move by the window manager.
  if (!state.moving_or_sizing && state.hit_area == 0 && handler.clock() != nullptr &&
      window.IsPointerButtonDown()) {
    state.moving_or_sizing = true;
    state.drag_start_rect = window.FrameRect();
    if (Desktop* desktop = handler.desktop()) {
      state.drag_start_cursor = desktop->PointerPosition().value_or(ScreenPoint{});
    }
    state.moving_poll_timer =
        handler.clock()->StartTimer(kMovingPollMs, [&handler] { PollMoving(handler); });
  }
  ReportPosition(handler, view);
}

void OnFocusIn(AppHandler& handler, BrowserView& view) {
  MainWindowState& state = handler.main_window_state();
  // Cancelling a pending settle means focus passing between the program's windows within 20 ms
  // never reports onAppLostFocus.
  StopTimer(handler, state.focus_settle_timer);
  // A popup gaining focus tells the page only when the program was inactive; the main window
  // always does.
  const bool came_from_outside = !state.app_active;
  state.app_active = true;
  // The main window's focus and the program's activation are one X event.
  if (handler.IsMainBrowser(view) || came_from_outside) {
    handler.RunInMainFrame(DecodeLiteral(kGotFocusCall));
  }
}

void SettleFocus(AppHandler& handler) {
  MainWindowState& state = handler.main_window_state();
  StopTimer(handler, state.focus_settle_timer);
  // Focus reached another of the program's windows, so the program stays active and nothing is
  // sent.
  if (IsAnyBrowserFocused(handler)) return;
  state.app_active = false;
  handler.RunInMainFrame(DecodeLiteral(kLostFocusCall));
}

void OnMainStateChanged(AppHandler& handler, BrowserView& view, WindowStateFlags before,
                        WindowStateFlags after, bool by_program) {
  MainWindowState& state = handler.main_window_state();
  Window& window = view.GetWindow();
  if (!by_program) {
    // While keep_minimized is set, any user change that leaves the window shown is iconified again
    // and nothing is reported.
    if (state.keep_minimized) {
      if (!after.iconified) window.Iconify();
      return;
    }
    // Newly iconified is a minimize and newly maximized a maximize; anything else, such as
    // unmaximizing or deiconifying, is a restore.
    SystemCommand command = SystemCommand::kRestore;
    if (after.iconified && !before.iconified) {
      command = SystemCommand::kMinimize;
    } else if (after.maximized && !before.maximized) {
      command = SystemCommand::kMaximize;
    }
    // Before the first show, or under a modal dialog, the change is undone without telling the
    // page.
    if (!handler.shown_once() || state.modal_open) {
      Undo(window, before, after);
      return;
    }
    view.RunScript(BeforeSizeCall(command, before));
    // A restore from iconified is reported and then undone, since the page does the restoring.
    if (command == SystemCommand::kRestore && before.iconified) {
      Undo(window, before, after);
      return;
    }
  }
  // Changes the program made itself skip all of the above and are only reported.
  ReportPosition(handler, view);
}

void OnMainScaleChanged(AppHandler& handler, BrowserView& view) {
  MainWindowState& state = handler.main_window_state();
  std::vector<MonitorArea> monitors = Monitors(handler);
  std::optional<MonitorArea> monitor = NearestMonitor(view.GetWindow().FrameRect(), monitors);
  std::optional<ScreenRect> bounds;
  if (monitor) bounds = monitor->bounds;
  // The DPI goes twice, then 1 when the nearest monitor's bounds differ from the last recorded
  // ones, as after a move to another monitor.
  if (handler.calc_dpi()) {
    const unsigned dpi = Dpi(monitor);
    handler.RunInMainFrame(PageCall("onAppDpiChanged")
                               .Int(dpi)
                               .Int(dpi)
                               .Int(bounds != state.last_monitor ? 1 : 0)
                               .Script());
  }
  // Updated even when calc_dpi is off, so the next comparison is against the current monitor.
  state.last_monitor = bounds;
}

// Holds references, so the handler and the view must outlive the observer.
class WindowEventReceiver : public WindowObserver {
 public:
  WindowEventReceiver(AppHandler& handler, BrowserView& view) : handler_(handler), view_(view) {}

  void OnWindowConfigured() override {
    if (IsMain()) OnMainConfigured(handler_, view_);
  }
  void OnWindowFocusChanged(bool focused) override {
    if (focused) {
      OnFocusIn(handler_, view_);
    } else {
      OnKillFocus(handler_);
    }
  }
  void OnWindowStateChanged(WindowStateFlags before, WindowStateFlags after,
                            bool by_program) override {
    if (IsMain()) OnMainStateChanged(handler_, view_, before, after, by_program);
  }
  void OnWindowScaleChanged() override {
    if (IsMain()) OnMainScaleChanged(handler_, view_);
  }

 private:
  bool IsMain() const { return handler_.IsMainBrowser(view_); }

  AppHandler& handler_;
  BrowserView& view_;
};

}  // namespace

std::string ChangePositionCall(const ScreenRect& frame, bool moving_or_sizing, bool maximized,
                               bool iconified, std::span<const MonitorArea> monitors) {
  std::optional<MonitorArea> monitor = NearestMonitor(frame, monitors);
  const unsigned dpi = Dpi(monitor);
  const ScreenRect bounds = monitor ? monitor->bounds : ScreenRect{};
  const ScreenRect work = monitor ? monitor->work_area : ScreenRect{};
  // Logical size is the frame divided by dpi/96: a 1500 by 900 frame at scale 1.5 gives 144 DPI
  // and 1000 by 600. Position, pixel size and monitor origin stay unscaled. The normal flag is
  // true only when neither iconified nor maximized.
  const double ratio = dpi / 96.0;
  return PageCall("onAppChangePosition")
      .Int(frame.left)
      .Int(frame.top)
      .Double(static_cast<double>(frame.width()) / ratio)
      .Double(static_cast<double>(frame.height()) / ratio)
      .Bool(moving_or_sizing)
      .Bool(!iconified && !maximized)
      .Bool(maximized)
      .Bool(iconified)
      .Int(frame.width())
      .Int(frame.height())
      .Int(bounds.left)
      .Int(bounds.top)
      .Int(work.width())
      .Int(work.height())
      .Int(dpi)
      .Int(dpi)
      .Script();
}

std::unique_ptr<WindowObserver> MakeWindowEventReceiver(AppHandler& handler, BrowserView& view) {
  // Seeding last_monitor makes the first scale change compare with the monitor the window was
  // created on.
  if (handler.IsMainBrowser(view)) {
    std::vector<MonitorArea> monitors = Monitors(handler);
    if (std::optional<MonitorArea> monitor = NearestMonitor(view.GetWindow().FrameRect(), monitors))
      handler.main_window_state().last_monitor = monitor->bounds;
  }
  return std::make_unique<WindowEventReceiver>(handler, view);
}

bool IsAnyBrowserFocused(AppHandler& handler) {
  for (BrowserView* view : handler.browsers()) {
    if (view->GetWindow().HasFocus()) return true;
  }
  return false;
}

void OnKillFocus(AppHandler& handler) {
  BrowserView* main = handler.GetMainBrowser();
  if (main == nullptr) return;
  Window& window = main->GetWindow();
  // A full-screen main window leaves full screen on any focus loss, after the page is told.
  if (window.IsFullscreen()) {
    handler.RunInMainFrame(DecodeLiteral(kExitFullScreenCall));
    window.SetFullscreen(false);
  }
  handler.RunInMainFrame(DecodeLiteral(kKillFocusCall));
  MainWindowState& state = handler.main_window_state();
  Clock* clock = handler.clock();
  // Without a clock the focus is settled at once.
  if (clock == nullptr) {
    SettleFocus(handler);
    return;
  }
  // Restarting the timer on each loss means only the last loss within 20 ms is settled.
  StopTimer(handler, state.focus_settle_timer);
  state.focus_settle_timer =
      clock->StartTimer(kFocusSettleMs, [&handler] { SettleFocus(handler); });
}

void MainWindowActivationStep(AppHandler& handler, BrowserView& window, bool active) {
  // Only a deactivation of the main window counts, and only while fewer than two windows are
  // registered. It reports onAppLostFocus when no browser has the focus.
  if (active || !handler.IsMainBrowser(window)) return;
  // While a popup exists the main window counts as active.
  if (handler.window_register().size() >= 2) return;
  if (!IsAnyBrowserFocused(handler)) handler.RunInMainFrame(DecodeLiteral(kLostFocusCall));
}

bool RunSystemCommand(AppHandler& handler, SystemCommand command) {
  BrowserView* main = handler.GetMainBrowser();
  if (main == nullptr || !handler.shown_once() || handler.main_window_state().modal_open)
    return false;
  Window& window = main->GetWindow();
  WindowStateFlags before{window.IsIconified(), window.IsMaximized()};
  // The page is told before the window changes, with the state read just above.
  main->RunScript(BeforeSizeCall(command, before));
  switch (command) {
    case SystemCommand::kMinimize:
      window.Iconify();
      return true;
    case SystemCommand::kMaximize:
      window.Maximize();
      return true;
    case SystemCommand::kRestore:
      // A restore of an iconified window is reported but not carried out, so it returns false; on
      // any other window a restore unmaximizes.
      if (before.iconified) return false;
      window.Unmaximize();
      return true;
  }
  return false;
}

void OnDisplayChanged(AppHandler& handler) {
  handler.RunInMainFrame(DecodeLiteral(kDisplayChangedCall));
}

void OnSuspend(AppHandler& handler) { handler.RunInMainFrame(DecodeLiteral(kSuspendCall)); }

void StopMainWindowTimers(AppHandler& handler) {
  MainWindowState& state = handler.main_window_state();
  StopTimer(handler, state.moving_poll_timer);
  StopTimer(handler, state.focus_settle_timer);
}

}  // namespace quorvane
