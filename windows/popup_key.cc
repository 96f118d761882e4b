#include "windows/popup_key.h"

#include "platform/input/virtual_key_table.h"

namespace quorvane {

std::optional<std::uint16_t> VirtualKeyForKeysym(std::uint32_t keysym) {
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  // The table lists codes in increasing order: the generic SHIFT, CONTROL
  // and MENU come before their left-hand forms.
  for (const VirtualKeyMapping& mapping : VirtualKeyMappings()) {
    if (mapping.keysym != keysym) continue;
    switch (mapping.virtual_key) {
      case 0xA1:  // RSHIFT
        return 0x10;
      case 0xA3:  // RCONTROL
        return 0x11;
      case 0xA5:  // RMENU
        return 0x12;
      default:
        return mapping.virtual_key;
    }
  }
  return std::nullopt;
}

bool IsSystemKeyDown(std::uint16_t virtual_key, bool alt_held, bool control_held) {
  constexpr std::uint16_t kControl = 0x11, kMenu = 0x12, kF10 = 0x79;
  const bool alt = alt_held || virtual_key == kMenu;
  const bool control = control_held || virtual_key == kControl;
  return !control && (alt || virtual_key == kF10);
}

}  // namespace quorvane
