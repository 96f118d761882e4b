// Gamepad activity for the main page: while a controller is plugged in
// (looked for each second), the first four are read every 20 ms and each
// read that finds one in use gives "onAppInputGamepad();".
#ifndef VELMORA_HOST_GAMEPAD_WATCH_H_
#define VELMORA_HOST_GAMEPAD_WATCH_H_

#include <cstdint>
#include <optional>

namespace quorvane {

class AppHandler;
class Gamepads;

class GamepadWatch {
 public:
  // Watches nothing without the handler's clock.
  GamepadWatch(AppHandler& handler, Gamepads& gamepads);
  ~GamepadWatch();
  GamepadWatch(const GamepadWatch&) = delete;
  GamepadWatch& operator=(const GamepadWatch&) = delete;

 private:
  void CheckPlugged();
  void Poll();

  AppHandler& handler_;
  Gamepads& gamepads_;
  unsigned plug_timer_ = 0;
  unsigned poll_timer_ = 0;
  std::optional<std::uint64_t> last_poll_;
};

}  // namespace quorvane

#endif  // VELMORA_HOST_GAMEPAD_WATCH_H_
