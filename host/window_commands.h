// Window commands the page sends: visibility and transparency.
#ifndef VELMORA_HOST_WINDOW_COMMANDS_H_
#define VELMORA_HOST_WINDOW_COMMANDS_H_

#include "common/value_tree.h"

namespace quorvane {

class AppHandler;
class BrowserView;

// Marks the main window as shown once (before testing its argument), then
// shows (maximized again when it is maximized) or hides the main window.
bool SetWindowVisible(AppHandler& handler, BrowserView& sender, const ValueTree& arguments);

// Sets the sender's window opacity to alpha / 255; a value outside 0..255
// changes nothing.
bool SetWindowAlpha(AppHandler& handler, BrowserView& sender, const ValueTree& arguments);

}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_COMMANDS_H_
