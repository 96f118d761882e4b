/*
 * Page-message receivers that act on the program's windows. Some read or change the sender's own
 * window or its record from WindowStateOf. Others act on the main browser whatever page sent them,
 * or change the handler's shared window settings, which ApplySizeLimits turns into size limits on
 * the main window. A receiver returns false when there is no main browser or clock, a placement
 * gives no frame, a full-screen request comes from another window, or the main-loop timer already
 * is as asked. Arguments are read by position from the message's array.
 */
#include "host/window_commands.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/stored_literal.h"
#include "host/app_handler.h"
#include "host/page_call.h"
#include "host/window_placement.h"
#include "host/window_style.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane::receivers {
namespace {

constexpr StoredLiteral kMainLoopCall = "onAppMainLoop();";
constexpr unsigned kMainLoopIntervalMs = 16;

std::vector<MonitorArea> Monitors(AppHandler& handler) {
  // Without a desktop, placement and menu points are worked out with an empty monitor list.
  Desktop* desktop = handler.desktop();
  return desktop ? desktop->Monitors() : std::vector<MonitorArea>();
}

bool BoolArgument(const PageMessage& message) { return message.arguments[0].get<bool>(); }
std::int32_t IntArgument(const PageMessage& message, std::size_t index) {
  return message.arguments[index].get<std::int32_t>();
}

// The size limits the main window procedure answers with: the minimum track
// size, and with a fixed size the current size as minimum and maximum (the
// minimum raised to the set minimum).
void ApplySizeLimits(AppHandler& handler) {
  BrowserView* main = handler.GetMainBrowser();
  if (main == nullptr) return;
  const WindowCommandSettings& settings = handler.window_settings();
  Window& window = main->GetWindow();
  WindowSizeLimits limits;
  limits.min = WindowSize{settings.min_width, settings.min_height};
  // Example: a frame of 800 by 600 with a set minimum of 300 by 200 gives a minimum and a maximum
  // of 800 by 600.
  if (settings.fixed_size) {
    ScreenRect frame = window.FrameRect();
    WindowSize current{static_cast<std::int32_t>(frame.width()),
                       static_cast<std::int32_t>(frame.height())};
    limits.max = current;
    limits.min = WindowSize{std::max(current.width, settings.min_width),
                            std::max(current.height, settings.min_height)};
  }
  window.SetSizeLimits(limits);
}

enum class StyleWord { kStyle, kExStyle };

bool ChangeMainStyle(const PageMessage& message, StyleWord word, bool add) {
  BrowserView* main = message.handler.GetMainBrowser();
  if (main == nullptr) return false;
  // The int32 argument is reinterpreted as 32 style bits, so a negative value sets the top bit:
  // -2147483648 becomes 0x80000000.
  auto bits = static_cast<std::uint32_t>(IntArgument(message, 0));
  // The words live in the main window's record whatever page sent the message, and after each
  // change they are applied whole to the main window.
  WindowStyleWords& words = message.handler.WindowStateOf(*main).style;
  std::uint32_t& target = word == StyleWord::kStyle ? words.style : words.ex_style;
  target = add ? (target | bits) : (target & ~bits);
  ApplyWindowStyle(main->GetWindow(), words);
  return true;
}

bool Place(const PageMessage& message, PlacementScaling scaling) {
  const ValueTree& a = message.arguments;
  PlacementRequest request{a[0].get<double>(), a[1].get<double>(), a[2].get<double>(),
                           a[3].get<double>()};
  Window& window = message.sender.GetWindow();
  std::vector<MonitorArea> monitors = Monitors(message.handler);
  std::optional<ScreenRect> frame =
      PlaceWindow(window.FrameRect(), window.ClientSize(), request, scaling, monitors);
  // When PlaceWindow gives no frame the window stays where it was and the receiver answers false.
  if (!frame) return false;
  window.SetFrameRect(*frame);
  return true;
}

}  // namespace

void MarkShownOnce(AppHandler& handler) { handler.set_shown_once(); }

bool SetWindowVisible(const PageMessage& message) {
  BrowserView* main = message.handler.GetMainBrowser();
  if (main == nullptr) return false;
  Window& window = main->GetWindow();
  if (BoolArgument(message)) {
    // A window that reports itself maximized is shown through Maximize(), any other through
    // Show().
    if (window.IsMaximized()) {
      window.Maximize();
    } else {
      window.Show();
    }
  } else {
    window.Hide();
  }
  return true;
}

bool AddWindowStyle(const PageMessage& message) {
  return ChangeMainStyle(message, StyleWord::kStyle, true);
}
bool RemoveWindowStyle(const PageMessage& message) {
  return ChangeMainStyle(message, StyleWord::kStyle, false);
}
bool AddWindowStyleEx(const PageMessage& message) {
  return ChangeMainStyle(message, StyleWord::kExStyle, true);
}
bool RemoveWindowStyleEx(const PageMessage& message) {
  return ChangeMainStyle(message, StyleWord::kExStyle, false);
}

bool SetWindowPosition(const PageMessage& message) {
  return Place(message, PlacementScaling::kBetweenMonitors);
}
bool SetWindowPositionWithDpi(const PageMessage& message) {
  return Place(message, PlacementScaling::kByTargetDpi);
}
bool SetWindowPositionWithoutDpi(const PageMessage& message) {
  return Place(message, PlacementScaling::kWhenDpiDiffers);
}

bool GetWindowPosition(const PageMessage& message) {
  Window& window = message.sender.GetWindow();
  ScreenRect frame = window.FrameRect();
  // Answers the sender's page with left, top, width and height, then the maximized and iconified
  // flags.
  message.sender.RunScript(PageCall("onAppGetWindowPosition")
                               .Int(frame.left)
                               .Int(frame.top)
                               .Int(frame.width())
                               .Int(frame.height())
                               .Bool(window.IsMaximized())
                               .Bool(window.IsIconified())
                               .Script());
  return true;
}

bool SetWindowMinSize(const PageMessage& message) {
  WindowCommandSettings& settings = message.handler.window_settings();
  settings.min_width = IntArgument(message, 0);
  settings.min_height = IntArgument(message, 1);
  // The limits are recomputed at once from the new settings and the current frame, as they are
  // when the size is fixed or released.
  ApplySizeLimits(message.handler);
  return true;
}

bool FixWindowSize(const PageMessage& message) {
  message.handler.window_settings().fixed_size = BoolArgument(message);
  ApplySizeLimits(message.handler);
  return true;
}

bool SetWindowShadow(const PageMessage& message) {
  // Only recorded in the shared settings; no window is changed here.
  message.handler.window_settings().shadow = BoolArgument(message);
  return true;
}

bool SetWindowRoundRect(const PageMessage& message) {
  // This and the following per-window receivers only record the value in the sender's record.
  message.handler.WindowStateOf(message.sender).round_corners = BoolArgument(message);
  return true;
}

bool SetWindowBorderColor(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).border_colour = IntArgument(message, 0);
  return true;
}

bool SetTaskbarThumnailPreview(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).live_preview = BoolArgument(message);
  return true;
}

bool SetIME(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).ime_open = BoolArgument(message);
  return true;
}

bool SetIMEPosition(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).ime_composition = {IntArgument(message, 0),
                                                                   IntArgument(message, 1)};
  return true;
}

bool RememberIMEPosition(const PageMessage& message) {
  // These two copy the composition point between the sender's record and one shared slot, so a
  // point saved in one window can be restored into another.
  message.handler.window_settings().ime_position =
      message.handler.WindowStateOf(message.sender).ime_composition;
  return true;
}

bool RestoreIMEPosition(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).ime_composition =
      message.handler.window_settings().ime_position;
  return true;
}

bool SetMagnet(const PageMessage& message) {
  message.handler.WindowStateOf(message.sender).magnet = BoolArgument(message);
  return true;
}

bool SetMagnetThreshold(const PageMessage& message) {
  // The threshold is shared by all windows, while SetMagnet switches the magnet per window.
  message.handler.window_settings().magnet_threshold = IntArgument(message, 0);
  return true;
}

bool SetFullScreen(const PageMessage& message) {
  // Only the main browser is shown in a window of the kind that goes full
  // screen; the shadow has no counterpart here.
  if (!message.handler.IsMainBrowser(message.sender)) return false;
  message.sender.GetWindow().SetFullscreen(BoolArgument(message));
  return true;
}

bool ShowSystemMenu(const PageMessage& message) {
  BrowserView* main = message.handler.GetMainBrowser();
  if (main == nullptr) return false;
  std::vector<MonitorArea> monitors = Monitors(message.handler);
  // The two arguments are a point relative to the sender's frame, converted to a desktop point
  // with the monitor list. The menu opens on the main window even when the sender is another
  // window.
  ScreenPoint point =
      WindowPointToDesktop(message.sender.GetWindow().FrameRect(),
                           {IntArgument(message, 0), IntArgument(message, 1)}, monitors);
  main->GetWindow().ShowSystemMenu(point);
  return true;
}

bool SetIcon(const PageMessage& message) {
  BrowserView* main = message.handler.GetMainBrowser();
  if (main == nullptr) return false;
  std::optional<IconPixels> icon =
      message.handler.DecodeIcon(message.arguments[0].get<std::string>());
  // When the text does not decode, SetIcon is given null.
  main->GetWindow().SetIcon(icon ? &*icon : nullptr);
  return true;
}

bool SetMainLoopTimer(const PageMessage& message) {
  AppHandler& handler = message.handler;
  Clock* clock = handler.clock();
  if (clock == nullptr) return false;
  WindowRecordState& state = handler.WindowStateOf(message.sender);
  bool on = BoolArgument(message);
  // A timer id of 0 means no timer, so a start request while one runs answers false rather than
  // starting a second timer.
  if (on && state.main_loop_timer == 0) {
    // The callback keeps the sender's id, not a pointer. At each tick it runs the call only if the
    // current main browser still has that id, so a replaced main browser, or a timer started by
    // another window, gets no calls. The handler is captured by reference and must outlive the
    // timer.
    const int id = message.sender.Id();
    state.main_loop_timer = clock->StartTimer(kMainLoopIntervalMs, [&handler, id] {
      BrowserView* main = handler.GetMainBrowser();
      if (main != nullptr && main->Id() == id) main->RunScript(DecodeLiteral(kMainLoopCall));
    });
    return true;
  }
  if (!on && state.main_loop_timer != 0) {
    clock->StopTimer(state.main_loop_timer);
    // The id is cleared so that a later start can create a new timer.
    state.main_loop_timer = 0;
    return true;
  }
  return false;
}

}  // namespace quorvane::receivers
