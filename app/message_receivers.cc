#include "app/message_receivers.h"

#include "host/app_handler.h"

namespace quorvane {

// Each part of the program that carries out rows registers them here, as
//   handler.message_dispatcher().Register("ShowPopup", [&popups](const PageMessage& m) { ... });
// None is part of the program yet.
void WireMessageReceivers(AppHandler&) {}

}  // namespace quorvane
