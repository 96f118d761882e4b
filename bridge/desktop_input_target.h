// Input replays sent to the display through the page's Desktop.
#ifndef VELMORA_BRIDGE_DESKTOP_INPUT_TARGET_H_
#define VELMORA_BRIDGE_DESKTOP_INPUT_TARGET_H_

#include <cstdint>
#include <memory>

#include "export/input_replay_target.h"
#include "platform/desktop.h"

namespace quorvane {

class DesktopInputTarget : public InputReplayTarget {
 public:
  // Keeps the desktop for as long as a replay holds this target.
  explicit DesktopInputTarget(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

  void MovePointer(int x, int y) override { desktop_->WarpPointer(ScreenPoint{x, y}); }
  void SendKey(std::uint16_t virtual_key, bool down) override {
    desktop_->SendKey(virtual_key, down);
  }
  void SendButton(int button, bool down) override { desktop_->SendButton(button, down); }
  void SendWheelNotch(int delta) override { desktop_->SendWheelNotch(/*horizontal=*/false, delta); }

 private:
  const std::shared_ptr<Desktop> desktop_;
};

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_DESKTOP_INPUT_TARGET_H_
