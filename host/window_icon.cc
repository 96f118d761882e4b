#include "host/window_icon.h"

namespace quorvane {

// The ".ico" decoder is not part of the program yet: every text reads as no
// usable icon, which removes the icon.
std::optional<WindowIcon> DecodeWindowIcon(std::string_view) { return std::nullopt; }

}  // namespace quorvane
