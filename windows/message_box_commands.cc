/*
 * Runs the page's message boxes and the password dialog while holding host flags through a
 * ModalCounts::Scope, then answers the asking page with the result. Msg only disarms the watchdog.
 * MessageBox disarms the watchdog and also marks a modal box open. The password dialog marks a
 * modal box and sets the password lock, but leaves the watchdog alone. Each scope closes before
 * any answer is sent, and a result saying the program ended the box or dialog gives no answer.
 */
#include "windows/message_box_commands.h"

#include "common/cipher_text.h"
#include "common/secure_wipe.h"

namespace quorvane {

void MessageBoxCommands::Msg(Window* owner, const std::string& text, const std::string& caption) {
  ModalCounts::Scope scope(counts_, /*disarms_watchdog=*/true, /*marks_modal_box=*/false);
  boxes_.Show(owner, text, caption, kMessageBoxOk);
}

void MessageBoxCommands::MessageBox(Window* owner, const std::string& text,
                                    const std::string& caption, int type, const std::string& tag,
                                    const AnswerToSender& answer) {
  int result;
  {
    // The braces end the scope before the answer, so the flags are back to their outer state when
    // the page runs onAppMessageBox.
    ModalCounts::Scope scope(counts_, /*disarms_watchdog=*/true, /*marks_modal_box=*/true);
    result = boxes_.Show(owner, text, caption, static_cast<unsigned>(type));
  }
  // A box closed by EndAll gives kMessageBoxEnded and the page hears nothing.
  if (result == kMessageBoxEnded) return;
  answer({"onAppMessageBox", ValueTree::array({result, tag})});
}

void MessageBoxCommands::ShowPasswordDialog(std::u16string expected,
                                            const PasswordDialogTexts& texts,
                                            const AnswerToSender& answer) {
  MessageBoxHost& host = counts_.host();
  Window* main = host.MainWindow();
  // With no main window the dialog never runs, the lock is never set, and the expected text is
  // still wiped.
  if (main == nullptr) {
    SecureWipe(expected);
    return;
  }
  int result;
  {
    ModalCounts::Scope scope(counts_, /*disarms_watchdog=*/false, /*marks_modal_box=*/true);
    // With a tray icon the dialog stands on its own, so it shows in the task
    // switcher while the main window may be hidden.
    Window* owner = host.TrayIconExists() ? nullptr : main;
    // The lock is set before the dialog opens and cleared only on kPasswordRight, so cancel, a
    // third button, a wrong password or an ended dialog all leave it set.
    host.SetPasswordLock(true);
    // Each check encodes the typed text to base64 and compares it through EqualAfterBase64Decode.
    // The temporary cipher is wiped each time the check runs.
    result = dialogs_.RunPasswordDialog(owner, texts, [&expected](std::u16string_view typed) {
      std::u16string cipher = EncodeBase64W(typed);
      const bool right = EqualAfterBase64Decode(expected, cipher);
      SecureWipe(cipher);
      return right;
    });
    if (result == kPasswordRight) host.SetPasswordLock(false);
  }
  // The wipe comes before the ended check, so the expected text is cleared on every path that
  // reaches the dialog.
  SecureWipe(expected);
  if (result == kDialogEnded) return;
  answer({"onAppPasswordConfirm", ValueTree::array({result})});
}

void MessageBoxCommands::EndAll() {
  boxes_.EndAll();
  dialogs_.EndAll();
}

}  // namespace quorvane
