/*
 * Keeps timers in an id-ordered map and fires them only while Advance steps virtual time from one
 * due time to the next.
 */
#include "platform/fake/fake_clock.h"

#include <utility>

namespace quorvane {

unsigned FakeClock::StartTimer(unsigned interval_ms, std::function<void()> tick) {
  unsigned id = next_id_++;
  // A zero interval becomes 1 ms; otherwise Advance would keep finding the same due time.
  unsigned interval = interval_ms == 0 ? 1 : interval_ms;
  timers_[id] = Timer{interval, now_ + interval, std::move(tick)};
  return id;
}

void FakeClock::StopTimer(unsigned id) { timers_.erase(id); }

void FakeClock::Advance(uint64_t milliseconds) {
  const uint64_t end = now_ + milliseconds;
  for (;;) {
    unsigned next = 0;
    // end + 1 means none is found; the strict < keeps the lowest id on ties, so two timers due at
    // 30 fire in start order.
    uint64_t due = end + 1;
    for (const auto& [id, timer] : timers_) {
      if (timer.due < due) {
        due = timer.due;
        next = id;
      }
    }
    if (next == 0) break;
    now_ = due;
    Timer& timer = timers_[next];
    timer.due += timer.interval;
    auto tick = timer.tick;  // the tick may stop its own timer
    tick();
  }
  now_ = end;
}

}  // namespace quorvane
