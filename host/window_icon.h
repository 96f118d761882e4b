// The page's window icon text: base64 ".ico" data, optionally behind a
// "data:image/x-icon;base64," prefix, made into a 16 × 16 icon.
#ifndef VELMORA_HOST_WINDOW_ICON_H_
#define VELMORA_HOST_WINDOW_ICON_H_

#include <optional>
#include <string_view>

#include "platform/window.h"

namespace quorvane {

// Nullopt for text that is no usable icon.
std::optional<WindowIcon> DecodeWindowIcon(std::string_view text);

}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_ICON_H_
