// Where a replay of recorded input goes. The program's form sends it to the
// display through the UI process; tests record it. Coordinates are screen
// pixels, keys Windows virtual-key codes, buttons the DOM's numbers.
#ifndef VELMORA_EXPORT_INPUT_REPLAY_TARGET_H_
#define VELMORA_EXPORT_INPUT_REPLAY_TARGET_H_

#include <cstdint>
#include <functional>

namespace quorvane {

class InputReplayTarget {
 public:
  virtual ~InputReplayTarget() = default;

  // Safe to call from any thread; each call may block briefly.
  virtual void MovePointer(int x, int y) = 0;
  virtual void SendKey(std::uint16_t virtual_key, bool down) = 0;
  virtual void SendButton(int button, bool down) = 0;
  // One notch at the pointer: +120 away from the user, -120 towards.
  virtual void SendWheelNotch(int delta) = 0;
};

// Milliseconds of a monotonic clock, wrapping at 32 bits.
using TickSource = std::function<std::uint32_t()>;

// CLOCK_MONOTONIC in milliseconds.
std::uint32_t MonotonicTicks();

}  // namespace quorvane

#endif  // VELMORA_EXPORT_INPUT_REPLAY_TARGET_H_
