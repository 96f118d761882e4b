// A clock moved by hand: timers fire only inside Advance.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_CLOCK_H_
#define VELMORA_PLATFORM_FAKE_FAKE_CLOCK_H_

#include <cstdint>
#include <functional>
#include <map>

#include "platform/clock.h"

namespace quorvane {

class FakeClock : public Clock {
 public:
  uint64_t NowMilliseconds() const override { return now_; }
  unsigned StartTimer(unsigned interval_ms, std::function<void()> tick) override;
  void StopTimer(unsigned id) override;

  // Moves time forward, firing every timer that falls due in between in
  // time order. A timer started or stopped by a tick takes effect at once.
  void Advance(uint64_t milliseconds);
  bool IsRunning(unsigned id) const { return timers_.count(id) != 0; }
  size_t RunningCount() const { return timers_.size(); }

 private:
  struct Timer {
    unsigned interval;
    uint64_t due;
    std::function<void()> tick;
  };
  uint64_t now_ = 1000;
  unsigned next_id_ = 1;
  std::map<unsigned, Timer> timers_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_CLOCK_H_
