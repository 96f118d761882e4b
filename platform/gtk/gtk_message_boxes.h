// Message boxes as GtkMessageDialogs.
#ifndef VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_
#define VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_

#include <gtk/gtk.h>

#include <vector>

#include "platform/message_box.h"

namespace quorvane {

class GtkMessageBoxes : public MessageBoxes {
 public:
  // The button set (low four bits: MB_OK to MB_CANCELTRYCONTINUE; an
  // unknown set shows OK alone), the icon (MB_ICONERROR, MB_ICONQUESTION,
  // MB_ICONWARNING, MB_ICONINFORMATION) and the default button
  // (MB_DEFBUTTON1 to 3) of `type`. A box without a Cancel or a lone OK
  // button cannot be closed except by a button.
  int Show(Window* owner, const std::string& text, const std::string& caption,
           unsigned type) override;
  void EndAll() override;

 private:
  std::vector<GtkDialog*> open_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_MESSAGE_BOXES_H_
