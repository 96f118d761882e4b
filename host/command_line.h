// The program's own command-line switches.
#ifndef VELMORA_HOST_COMMAND_LINE_H_
#define VELMORA_HOST_COMMAND_LINE_H_

#include "platform/browser_view.h"

namespace quorvane {

// "--initial-show-state=minimized" or "=maximized", exactly so; anything
// else, or no switch, is the normal state. The last such switch counts.
ShowState ParseInitialShowState(int argc, const char* const* argv);

}  // namespace quorvane

#endif  // VELMORA_HOST_COMMAND_LINE_H_
