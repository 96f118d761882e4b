// Clock and timers on the GLib main loop.
#ifndef VELMORA_PLATFORM_GTK_GLIB_CLOCK_H_
#define VELMORA_PLATFORM_GTK_GLIB_CLOCK_H_

#include <map>
#include <memory>

#include "platform/clock.h"

namespace quorvane {

class GlibClock : public Clock {
 public:
  GlibClock();
  GlibClock(const GlibClock&) = delete;
  GlibClock& operator=(const GlibClock&) = delete;
  ~GlibClock() override;

  uint64_t NowMilliseconds() const override;
  unsigned StartTimer(unsigned interval_ms, std::function<void()> tick) override;
  void StopTimer(unsigned id) override;

 private:
  struct Timer;
  std::map<unsigned, std::unique_ptr<Timer>> timers_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GLIB_CLOCK_H_
