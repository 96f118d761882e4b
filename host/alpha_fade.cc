/*
 * Fades the main browser window between an idle opacity and full opacity, depending on whether the
 * pointer is near any browser window that is not fully transparent. StartAlphaFade stores the
 * alpha, duration and hover margin in the shared MainWindowState. It keeps a 50 ms timer in the
 * calling window's fade_timer. FadeTick runs on that timer: it restarts the fade from the current
 * alpha when hover changes, then applies the value interpolated by FadeAlpha. The page-message
 * receivers check that alpha is within 0..255, mark the sender layered, and then start the fade.
 */
#include "host/alpha_fade.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "host/app_handler.h"
#include "host/main_window_events.h"
#include "host/window_style.h"
#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane {
namespace {

constexpr unsigned kFadeIntervalMs = 50;

std::optional<ScreenPoint> Pointer(AppHandler& handler) {
  Desktop* desktop = handler.desktop();
  return desktop ? desktop->PointerPosition() : std::nullopt;
}

// Whether `point` lies in `rect` grown by `margin` on every side.
bool IsNear(const ScreenRect& rect, std::optional<ScreenPoint> point, int margin) {
  if (!point) return false;
  // The 64-bit widening keeps a coordinate plus margin from overflowing; right and bottom edges
  // are exclusive.
  return point->x >= std::int64_t{rect.left} - margin &&
         point->x < std::int64_t{rect.right} + margin &&
         point->y >= std::int64_t{rect.top} - margin &&
         point->y < std::int64_t{rect.bottom} + margin;
}

// A window that is not layered is opaque whatever its opacity.
int WindowAlpha(AppHandler& handler, BrowserView& view) {
  if ((handler.WindowStateOf(view).style.ex_style & kExStyleLayered) == 0) return 255;
  // Opacity is scaled and rounded: for example, 0.5 gives lround(127.5) = 128.
  return static_cast<int>(std::lround(view.GetWindow().Opacity() * 255.0));
}

void FadeTick(AppHandler& handler) {
  MainWindowState& state = handler.main_window_state();
  Clock* clock = handler.clock();
  BrowserView* main = handler.GetMainBrowser();
  // A zero duration stops the tick here, so FadeAlpha is never divided by zero from this path.
  if (state.fade_duration == 0 || clock == nullptr || main == nullptr) return;

  bool hover = false;
  std::optional<ScreenPoint> cursor = Pointer(handler);
  for (BrowserView* view : handler.browsers()) {
    if (WindowAlpha(handler, *view) == 0) continue;
    if (IsNear(view->GetWindow().FrameRect(), cursor, state.hover_margin)) {
      hover = true;
      break;
    }
  }
  // On a hover change, the fade restarts from the current alpha toward 255 or the idle alpha, with
  // elapsed time reset.
  if (hover != state.hovering) {
    state.hovering = hover;
    state.target_alpha = hover ? 255 : state.idle_alpha;
    state.fade_tick = clock->NowMilliseconds();
    state.fade_elapsed = 0;
    state.start_alpha = state.current_alpha;
  }
  const std::uint64_t now = clock->NowMilliseconds();
  state.fade_elapsed += static_cast<std::int64_t>(now - state.fade_tick);
  // Capping elapsed at the duration makes the interpolation settle exactly on the target.
  if (state.fade_elapsed > state.fade_duration) state.fade_elapsed = state.fade_duration;
  state.fade_tick = now;

  int alpha = 255;
  // Hover or a focused browser keeps the window opaque. Otherwise, with start 255, target 100,
  // elapsed 250 and duration 1000, the result is 255 + (-155 * 250) / 1000 = 255 - 38 = 217.
  if (!hover && !IsAnyBrowserFocused(handler)) {
    alpha =
        FadeAlpha(state.start_alpha, state.target_alpha, state.fade_elapsed, state.fade_duration);
  }
  // An unchanged alpha leaves the window untouched.
  if (alpha == state.current_alpha) return;
  state.current_alpha = std::min(alpha, 255);
  main->GetWindow().SetOpacity(state.current_alpha / 255.0);
}

bool AlphaInRange(std::int32_t alpha) { return alpha >= 0 && alpha <= 255; }

void MarkLayered(AppHandler& handler, BrowserView& view) {
  handler.WindowStateOf(view).style.ex_style |= kExStyleLayered;
}

}  // namespace

int FadeAlpha(int start, int target, std::int64_t elapsed, std::int64_t duration) {
  // The product is taken in 64 bits before dividing; the division truncates toward zero.
  return static_cast<int>(start + (std::int64_t{target} - start) * elapsed / duration);
}

void StartAlphaFade(AppHandler& handler, BrowserView& window, int alpha, int duration, int margin) {
  MainWindowState& state = handler.main_window_state();
  Clock* clock = handler.clock();
  state.idle_alpha = alpha;
  state.fade_tick = clock ? clock->NowMilliseconds() : 0;
  state.fade_elapsed = 0;
  state.hover_margin = margin;
  state.start_alpha = alpha;
  state.fade_duration = duration;
  state.hovering = IsNear(window.GetWindow().FrameRect(), Pointer(handler), margin);
  state.target_alpha = state.hovering ? 255 : state.idle_alpha;

  unsigned& timer = handler.WindowStateOf(window).fade_timer;
  // With both idle and target at 255 there is nothing to fade, so the timer is stopped. Otherwise
  // a timer is started only if none is running. It captures the handler by reference, so the
  // handler must outlive the timer.
  if (state.idle_alpha == 255 && state.target_alpha == 255) {
    if (timer != 0 && clock != nullptr) clock->StopTimer(timer);
    timer = 0;
  } else if (timer == 0 && clock != nullptr) {
    timer = clock->StartTimer(kFadeIntervalMs, [&handler] { FadeTick(handler); });
  }
}

namespace receivers {

bool SetWindowAlpha(const PageMessage& message) {
  const std::int32_t alpha = message.arguments[0].get<std::int32_t>();
  // An alpha out of range is refused before any state changes.
  if (!AlphaInRange(alpha)) return false;
  MarkLayered(message.handler, message.sender);
  StartAlphaFade(message.handler, message.sender, alpha, 0, 0);
  // The duration is zero, so ticks do nothing; the opacity is set directly here instead.
  message.sender.GetWindow().SetOpacity(alpha / 255.0);
  return true;
}

bool SetWindowAlphaAim(const PageMessage& message) {
  const ValueTree& a = message.arguments;
  const std::int32_t alpha = a[0].get<std::int32_t>();
  if (!AlphaInRange(alpha)) return false;
  MarkLayered(message.handler, message.sender);
  // Arguments 1 and 2 are the fade duration and the hover margin; opacity then changes only
  // through FadeTick.
  StartAlphaFade(message.handler, message.sender, alpha, a[1].get<std::int32_t>(),
                 a[2].get<std::int32_t>());
  return true;
}

}  // namespace receivers
}  // namespace quorvane
