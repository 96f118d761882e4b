// The page's synthetic pointer input: a left click and a wheel notch, both
// where the pointer is.
#ifndef VELMORA_HOST_INPUT_COMMANDS_H_
#define VELMORA_HOST_INPUT_COMMANDS_H_

#include "host/message_dispatcher.h"

namespace quorvane {

// The wheel delta of the page's value: a negative value turns one notch away
// from the user (+120), zero or positive one notch towards the user (-120).
int WheelDeltaOf(int page_value);

namespace receivers {

// A left press and release at the pointer; the page's point moves nothing.
bool MouseLeftDownUp(const PageMessage& message);
bool MouseWheel(const PageMessage& message);

}  // namespace receivers
}  // namespace quorvane

#endif  // VELMORA_HOST_INPUT_COMMANDS_H_
