#include "common/startup_tick.h"

#include <time.h>

namespace quorvane {
namespace {

// Set while the program or the extension is loaded, before main or the
// extension's entry runs.
const std::uint32_t g_startup_tick = TickCount32();

}  // namespace

std::uint32_t TickCount32() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

std::uint32_t StartupTick() { return g_startup_tick; }

std::int32_t TicksSince(std::uint32_t start, std::uint32_t now) {
  return static_cast<std::int32_t>(now - start);
}

std::int32_t GetMsSinceStartup() { return TicksSince(g_startup_tick, TickCount32()); }

}  // namespace quorvane
