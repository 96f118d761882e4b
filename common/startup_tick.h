// The tick of the program's start, taken when the executable or the page
// extension is loaded, and the milliseconds counted from it.
#ifndef VELMORA_COMMON_STARTUP_TICK_H_
#define VELMORA_COMMON_STARTUP_TICK_H_

#include <cstdint>

namespace quorvane {

// Milliseconds of the monotonic clock, cut to 32 bits (wraps every ~49 days).
std::uint32_t TickCount32();

// TickCount32() at load.
std::uint32_t StartupTick();

// `now` minus `start`, wrapping as the 32-bit tick does.
std::int32_t TicksSince(std::uint32_t start, std::uint32_t now);

// Milliseconds since load.
std::int32_t GetMsSinceStartup();

}  // namespace quorvane

#endif  // VELMORA_COMMON_STARTUP_TICK_H_
