// Gives the receiver rows of the message boxes, the password dialog, the
// file and folder choosers, shell opening, the menus and the tray icon their
// handlers.
#ifndef VELMORA_APP_DIALOG_RECEIVERS_H_
#define VELMORA_APP_DIALOG_RECEIVERS_H_

namespace quorvane {

class AppHandler;

void WireDialogReceivers(AppHandler& handler);

}  // namespace quorvane

#endif  // VELMORA_APP_DIALOG_RECEIVERS_H_
