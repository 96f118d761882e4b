#include "app/message_receivers.h"

#include "app/capture_drag_receivers.h"
#include "app/dialog_receivers.h"
#include "app/popup_receivers.h"
#include "host/app_handler.h"

namespace quorvane {

// Each part of the program that carries out rows registers them here, as
//   handler.message_dispatcher().Register("ShowPopup", [&popups](const PageMessage& m) { ... });
void WireMessageReceivers(AppHandler& handler) {
  WirePopupReceivers(handler);
  WireCaptureAndDragReceivers(handler);
  WireDialogReceivers(handler);
}

}  // namespace quorvane
