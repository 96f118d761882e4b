// Keep-on-top of the main window, watched every 600 ms: the window gives way
// while another program's window is full screen and comes back above after.
#ifndef VELMORA_HOST_KEEP_ON_TOP_H_
#define VELMORA_HOST_KEEP_ON_TOP_H_

#include "host/message_dispatcher.h"

namespace quorvane {

class AppHandler;

// Whether another program's active window is full screen: in that state,
// or covering the primary monitor without a frame.
bool IsForegroundFullScreen(AppHandler& handler);

namespace receivers {

// From the main page only.
bool SetAlwaysOnTop(const PageMessage& message);

}  // namespace receivers
}  // namespace quorvane

#endif  // VELMORA_HOST_KEEP_ON_TOP_H_
