/*
 * Runs two clock timers: a once-a-second check for a connected pad that starts or stops a fast
 * poll timer, and the poll itself. The poll runs the main-frame callback when a pad is active. A
 * timer id of 0 means no timer, and the destructor stops whichever are running.
 */
#include "host/gamepad_watch.h"

#include "common/stored_literal.h"
#include "host/app_handler.h"
#include "platform/clock.h"
#include "platform/gamepads.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kInputGamepadCall = "onAppInputGamepad();";
constexpr unsigned kPlugCheckMs = 1000;
constexpr unsigned kPollMs = 20;

}  // namespace

GamepadWatch::GamepadWatch(AppHandler& handler, Gamepads& gamepads)
    : handler_(handler), gamepads_(gamepads) {
  if (Clock* clock = handler_.clock()) {
    plug_timer_ = clock->StartTimer(kPlugCheckMs, [this] { CheckPlugged(); });
    // Checked at once, so a pad already plugged in starts polling without waiting a second.
    CheckPlugged();
  }
}

GamepadWatch::~GamepadWatch() {
  if (Clock* clock = handler_.clock()) {
    if (plug_timer_ != 0) clock->StopTimer(plug_timer_);
    if (poll_timer_ != 0) clock->StopTimer(poll_timer_);
  }
}

void GamepadWatch::CheckPlugged() {
  Clock* clock = handler_.clock();
  const bool connected = gamepads_.AnyConnected();
  if (connected && poll_timer_ == 0) {
    poll_timer_ = clock->StartTimer(kPollMs, [this] { Poll(); });
  } else if (!connected && poll_timer_ != 0) {
    clock->StopTimer(poll_timer_);
    poll_timer_ = 0;
  }
}

void GamepadWatch::Poll() {
  // An empty last_poll_ lets the first poll read at once; after that, each read stamps its time.
  const std::uint64_t now = handler_.clock()->NowMilliseconds();
  // A late timer may fire twice in a row: never two reads within 20 ms.
  if (last_poll_ && now - *last_poll_ < kPollMs) return;
  last_poll_ = now;
  if (gamepads_.AnyActive()) handler_.RunInMainFrame(DecodeLiteral(kInputGamepadCall));
}

}  // namespace quorvane
