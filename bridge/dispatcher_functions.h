// The names the dispatcher answers itself, without a table row.
#ifndef VELMORA_BRIDGE_DISPATCHER_FUNCTIONS_H_
#define VELMORA_BRIDGE_DISPATCHER_FUNCTIONS_H_

#include "bridge/app_call.h"

namespace quorvane {

// App_GetExePath: the program folder with its trailing separator, asked of the
// system once per context and kept; an empty answer is asked again next time.
PageValue GetExePath(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_DISPATCHER_FUNCTIONS_H_
