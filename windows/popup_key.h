// The virtual-key code a popup's key press is reported with (the inverse of
// the one key table, platform/input/virtual_key_table.h), and which presses
// are system keys.
#ifndef VELMORA_WINDOWS_POPUP_KEY_H_
#define VELMORA_WINDOWS_POPUP_KEY_H_

#include <cstdint>
#include <optional>

namespace quorvane {

// The code of a key's unshifted keysym; a key press names the generic code
// of a modifier (SHIFT, not LSHIFT) and an upper-case letter's keysym names
// its letter key. Nullopt for a keysym without a code.
std::optional<std::uint16_t> VirtualKeyForKeysym(std::uint32_t keysym);

// Whether a key-down is a system key, which the popup procedure does not
// relay: F10, or any key while Alt is held without Ctrl (Alt itself
// included; Ctrl with Alt makes ordinary keys, as AltGr does).
bool IsSystemKeyDown(std::uint16_t virtual_key, bool alt_held, bool control_held);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_POPUP_KEY_H_
