// The one translation of the page's input numbers into X11's: Windows
// virtual-key codes to keysyms, DOM button numbers and wheel notches to X
// pointer buttons. Popups, input replay and the page's input functions all
// go through it. Keysyms are X11's numbers (X11/keysymdef.h), kept here
// without X headers so that every process and test can use the table.
#ifndef VELMORA_PLATFORM_INPUT_VIRTUAL_KEY_TABLE_H_
#define VELMORA_PLATFORM_INPUT_VIRTUAL_KEY_TABLE_H_

#include <cstdint>
#include <optional>
#include <span>

namespace quorvane {

struct VirtualKeyMapping {
  std::uint16_t virtual_key;
  std::uint32_t keysym;
};

// Every mapped code, in increasing order of code.
std::span<const VirtualKeyMapping> VirtualKeyMappings();

// The keysym of a virtual-key code; nullopt for a code without mapping.
std::optional<std::uint32_t> KeysymForVirtualKey(std::uint16_t virtual_key);

// X pointer button of a DOM button number (0..4: X 1, 2, 3, 8, 9).
std::optional<unsigned> XButtonForDomButton(int button);

// X pointer button of one wheel notch (+120 vertical: 4, -120: 5; +120
// horizontal: 7, -120: 6); nullopt for any other delta.
std::optional<unsigned> XButtonForWheelNotch(bool horizontal, int delta);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_INPUT_VIRTUAL_KEY_TABLE_H_
