// Message boxes as GtkMessageDialogs.
#ifndef VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_
#define VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_

#include "platform/message_box.h"

namespace quorvane {

class GtkMessageBoxes : public MessageBoxes {
 public:
  // Only the button set of `type` (its low four bits) is honoured so far;
  // an unknown set shows OK alone.
  int Show(Window* owner, const std::string& text, const std::string& caption,
           unsigned type) override;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_
