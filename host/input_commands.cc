#include "host/input_commands.h"

#include <nlohmann/json.hpp>

#include "host/app_handler.h"
#include "platform/desktop.h"

namespace quorvane {

int WheelDeltaOf(int page_value) { return page_value < 0 ? 120 : -120; }

namespace receivers {

bool MouseLeftDownUp(const PageMessage& message) {
  Desktop* desktop = message.handler.desktop();
  if (desktop == nullptr) return false;
  desktop->SendButton(0, true);
  desktop->SendButton(0, false);
  return true;
}

bool MouseWheel(const PageMessage& message) {
  Desktop* desktop = message.handler.desktop();
  if (desktop == nullptr) return false;
  // The row reads any kind as an int (0 for what is none).
  desktop->SendWheelNotch(false, WheelDeltaOf(message.arguments[0].get<int>()));
  return true;
}

}  // namespace receivers
}  // namespace quorvane
