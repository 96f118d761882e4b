// Game controllers as the page is told of them: whether one is plugged in,
// and whether one of the first four is in use.
#ifndef VELMORA_PLATFORM_GAMEPADS_H_
#define VELMORA_PLATFORM_GAMEPADS_H_

#include <cstdint>

namespace quorvane {

// One controller's state in the page's terms: signed 16-bit sticks and
// triggers from 0 (at rest) up.
struct PadReading {
  std::uint32_t buttons = 0;  // one bit per button held
  std::int32_t left_trigger = 0;
  std::int32_t right_trigger = 0;
  std::int32_t left_x = 0, left_y = 0;
  std::int32_t right_x = 0, right_y = 0;
};

// A button held, a trigger off its rest, or a stick axis beyond its dead
// zone (7849 left, 8689 right, either way; the other axis of the stick
// does not matter).
inline bool IsPadActive(const PadReading& pad) {
  auto beyond = [](std::int32_t axis, std::int32_t limit) { return axis > limit || axis < -limit; };
  return pad.buttons != 0 || pad.left_trigger != 0 || pad.right_trigger != 0 ||
         beyond(pad.left_x, 7848) || beyond(pad.left_y, 7848) || beyond(pad.right_x, 8688) ||
         beyond(pad.right_y, 8688);
}

class Gamepads {
 public:
  virtual ~Gamepads() = default;
  // Looks for controllers plugged in or out; true while one is there.
  virtual bool AnyConnected() = 0;
  // Reads the first four controllers; true at the first one in use.
  virtual bool AnyActive() = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GAMEPADS_H_
