// The receiver's rows carried out inline: the page, the network switch,
// focus and activation, window states, the pointer grab, the image relays to
// the main page, closing. Each returns the row's fixed result.
#ifndef VELMORA_HOST_HOST_MESSAGES_H_
#define VELMORA_HOST_HOST_MESSAGES_H_

#include "host/message_dispatcher.h"

namespace quorvane::receivers {

// Opens a read-only window on the sender page's main document text.
bool ViewSource(const PageMessage& message);
bool ConnectOnline(const PageMessage& message);
// There is no OLE here: nothing to initialise.
bool OleInitialize(const PageMessage& message);
bool OleUninitialize(const PageMessage& message);
bool ExecuteJavaScript(const PageMessage& message);
// Presents the sender's window with the focus, then activates it.
bool SetFocus(const PageMessage& message);
// Activate or deactivate the main window, unless it is minimised, whoever
// sends them.
bool SetActive(const PageMessage& message);
bool SetInactive(const PageMessage& message);
bool SetCalcDpi(const PageMessage& message);
// Deiconifies the sender's window, else unmaximizes it.
bool SetWindowRestore(const PageMessage& message);
// Iconifies the sender's window, unless a box of the program is open.
bool SetMinimize(const PageMessage& message);
bool SetMaximize(const PageMessage& message);
// A minimised sender is told to restore itself ("onAppBeforeSize(").
bool SetWindowRestoreFromSystemTray(const PageMessage& message);
// A pointer grab of the sender's window.
bool SetCapture(const PageMessage& message);
// Accepted, nothing done (SetParent, ObserveInputState, ResetWatchDogCount).
bool Ignore(const PageMessage& message);
bool SQLRequestImage(const PageMessage& message);
bool RequestImageRelease(const PageMessage& message);
// Tells the main page whether the pointer is in the named popup (true for a
// name without a popup).
bool AskPopupMouseInOut(const PageMessage& message);
bool ClosePopup(const PageMessage& message);
// Closes every browser and ends the run.
bool Close(const PageMessage& message);

}  // namespace quorvane::receivers

#endif  // VELMORA_HOST_HOST_MESSAGES_H_
