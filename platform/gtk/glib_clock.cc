#include "platform/gtk/glib_clock.h"

#include <glib.h>

#include <utility>

namespace quorvane {

struct GlibClock::Timer {
  std::function<void()> tick;
  guint source = 0;
};

GlibClock::GlibClock() = default;

GlibClock::~GlibClock() {
  for (auto& [id, timer] : timers_) g_source_remove(timer->source);
}

uint64_t GlibClock::NowMilliseconds() const {
  return static_cast<uint64_t>(g_get_monotonic_time() / 1000);
}

unsigned GlibClock::StartTimer(unsigned interval_ms, std::function<void()> tick) {
  auto timer = std::make_unique<Timer>();
  timer->tick = std::move(tick);
  // GLib skips ticks that fall due while one runs, so at most one is in flight.
  timer->source = g_timeout_add(
      interval_ms,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Timer*>(data);
        auto run = self->tick;  // the tick may stop and free its own timer
        run();
        return G_SOURCE_CONTINUE;
      },
      timer.get());
  unsigned id = timer->source;
  timers_[id] = std::move(timer);
  return id;
}

void GlibClock::StopTimer(unsigned id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  g_source_remove(found->second->source);
  timers_.erase(found);
}

}  // namespace quorvane
