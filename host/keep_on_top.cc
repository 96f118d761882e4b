/*
 * Keeps the main window above others when the main page asks, and watches on a 600 ms timer
 * whether another program is full screen. While one is, the window gives way; after, it comes
 * back. The wish and the last full-screen reading live in MainWindowState. The topmost bit lives
 * in the style words that WindowStateOf holds, and the timer id in that state's top_timer.
 */
#include "host/keep_on_top.h"

#include <nlohmann/json.hpp>

#include "host/app_handler.h"
#include "host/window_style.h"
#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane {
namespace {

constexpr unsigned kWatchIntervalMs = 600;

// Keeps the window above, or lets it go, when it is not so already; true
// when it changed.
bool SetTopmost(AppHandler& handler, BrowserView& view, bool topmost) {
  WindowStyleWords& words = handler.WindowStateOf(view).style;
  const bool is_topmost = (words.ex_style & kExStyleTopmost) != 0;
  // Returning false when nothing changes lets WatchTick lower the window only on the tick it gives
  // way, not on every later tick.
  if (is_topmost == topmost) return false;
  words.ex_style =
      topmost ? (words.ex_style | kExStyleTopmost) : (words.ex_style & ~kExStyleTopmost);
  ApplyWindowStyle(view.GetWindow(), words);
  return true;
}

void WatchTick(AppHandler& handler) {
  BrowserView* main = handler.GetMainBrowser();
  if (main == nullptr) return;
  MainWindowState& state = handler.main_window_state();
  state.foreground_full_screen = IsForegroundFullScreen(handler);
  const bool keep = state.always_on_top && !state.foreground_full_screen;
  // Giving way puts the window behind the program in front.
  if (SetTopmost(handler, *main, keep) && !keep) main->GetWindow().LowerBelowActiveWindow();
}

}  // namespace

bool IsForegroundFullScreen(AppHandler& handler) {
  Desktop* desktop = handler.desktop();
  return (desktop != nullptr && desktop->IsOtherProgramFullscreen()) ||
         handler.OtherProgramCoversPrimary();
}

namespace receivers {

bool SetAlwaysOnTop(const PageMessage& message) {
  AppHandler& handler = message.handler;
  if (!handler.IsMainBrowser(message.sender)) return false;
  MainWindowState& state = handler.main_window_state();
  unsigned& timer = handler.WindowStateOf(message.sender).top_timer;
  Clock* clock = handler.clock();
  // Stopping a running timer first leaves at most one watch per request. When keep is false no
  // timer starts, so nothing brings the window back later.
  if (timer != 0 && clock != nullptr) clock->StopTimer(timer);
  timer = 0;
  state.always_on_top = message.arguments[0].get<bool>();
  state.foreground_full_screen = IsForegroundFullScreen(handler);
  const bool keep = state.always_on_top && !state.foreground_full_screen;
  SetTopmost(handler, message.sender, keep);
  if (keep && clock != nullptr) {
    timer = clock->StartTimer(kWatchIntervalMs, [&handler] { WatchTick(handler); });
  }
  return true;
}

}  // namespace receivers
}  // namespace quorvane
