// Gives the receiver rows carried out outside host/ their handlers: the
// popups, dialogs, tray, capture, drag and drop, and the moving, fading and
// input rows. A row not wired here drops its message.
#ifndef VELMORA_APP_MESSAGE_RECEIVERS_H_
#define VELMORA_APP_MESSAGE_RECEIVERS_H_

namespace quorvane {

class AppHandler;

void WireMessageReceivers(AppHandler& handler);

}  // namespace quorvane

#endif  // VELMORA_APP_MESSAGE_RECEIVERS_H_
