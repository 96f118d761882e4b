// Time and repeating timers of the UI thread.
#ifndef VELMORA_PLATFORM_CLOCK_H_
#define VELMORA_PLATFORM_CLOCK_H_

#include <cstdint>
#include <functional>

namespace quorvane {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds of a monotonic clock.
  virtual uint64_t NowMilliseconds() const = 0;

  // Calls `tick` every `interval_ms` on the UI thread until stopped. A tick
  // that is late is not repeated to catch up. Returns a non-zero id.
  virtual unsigned StartTimer(unsigned interval_ms, std::function<void()> tick) = 0;
  virtual void StopTimer(unsigned id) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CLOCK_H_
