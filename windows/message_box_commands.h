// The page's message boxes ("Msg", "MessageBox", "MessageBoxPassword") and
// the password dialog ("ShowPasswordDialog"), with the flags they hold while
// they run and the answers they give.
#ifndef VELMORA_WINDOWS_MESSAGE_BOX_COMMANDS_H_
#define VELMORA_WINDOWS_MESSAGE_BOX_COMMANDS_H_

#include <string>

#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "windows/message_box_host.h"

namespace quorvane {

class MessageBoxCommands {
 public:
  MessageBoxCommands(ModalCounts& counts, MessageBoxes& boxes, Dialogs& dialogs)
      : counts_(counts), boxes_(boxes), dialogs_(dialogs) {}

  // An OK box owned by `owner`; no answer.
  void Msg(Window* owner, const std::string& text, const std::string& caption);

  // A box of the page's MB_* type owned by `owner` (null for
  // "MessageBoxPassword"); answers onAppMessageBox(result, tag).
  void MessageBox(Window* owner, const std::string& text, const std::string& caption,
                  int type, const std::string& tag, const AnswerToSender& answer);

  // The password dialog; answers onAppPasswordConfirm(result). The expected
  // password (base64 cipher text) lives only for this call and is wiped.
  void ShowPasswordDialog(std::u16string expected, const PasswordDialogTexts& texts,
                          const AnswerToSender& answer);

  // Ends the open boxes and dialogs unanswered (the program is closing).
  void EndAll();

 private:
  ModalCounts& counts_;
  MessageBoxes& boxes_;
  Dialogs& dialogs_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_MESSAGE_BOX_COMMANDS_H_
