/*
 * ModalCounts::Scope counts open scopes per flag, incrementing in the constructor and decrementing
 * in the destructor. It calls the host only when a count goes from 0 to 1 or from 1 to 0. Nested
 * scopes therefore keep a flag set until the outermost one ends.
 */
#include "windows/message_box_host.h"

namespace quorvane {

ModalCounts::Scope::Scope(ModalCounts& counts, bool disarms_watchdog, bool marks_modal_box)
    : counts_(counts), disarms_watchdog_(disarms_watchdog), marks_modal_box_(marks_modal_box) {
  if (marks_modal_box_ && counts_.modal_boxes_++ == 0) counts_.host_.SetModalBoxOpen(true);
  if (disarms_watchdog_ && counts_.disarming_++ == 0) counts_.host_.SetWatchdogArmed(false);
}

ModalCounts::Scope::~Scope() {
  if (disarms_watchdog_ && --counts_.disarming_ == 0) counts_.host_.SetWatchdogArmed(true);
  if (marks_modal_box_ && --counts_.modal_boxes_ == 0) counts_.host_.SetModalBoxOpen(false);
}

}  // namespace quorvane
