/*
 * Maps the initial-show-state switch found in argv to a ShowState, falling back to the normal
 * state.
 */
#include "host/command_line.h"

#include <string_view>

namespace quorvane {

ShowState ParseInitialShowState(int argc, const char* const* argv) {
  constexpr std::string_view kSwitch = "--initial-show-state=";
  std::string_view value;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i] ? argv[i] : "";
    // Each match overwrites value, so the last switch wins; a null entry reads as empty and never
    // matches.
    if (argument.substr(0, kSwitch.size()) == kSwitch) value = argument.substr(kSwitch.size());
  }
  if (value == "minimized") return ShowState::kMinimized;
  if (value == "maximized") return ShowState::kMaximized;
  return ShowState::kNormal;
}

}  // namespace quorvane
