// Dialogs answered at once by the test: the password dialog "types" a preset
// text and presses a preset button; the choosers return preset paths.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_DIALOGS_H_
#define VELMORA_PLATFORM_FAKE_FAKE_DIALOGS_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace quorvane {

class FakeDialogs : public Dialogs {
 public:
  enum class Press { kOk, kCancel, kThird, kEnded };

  int RunPasswordDialog(Window* owner, const PasswordDialogTexts& texts,
                        const PasswordCheck& is_right) override {
    password_owners.push_back(owner);
    password_texts.push_back(texts);
    if (while_open) while_open();
    switch (press) {
      case Press::kOk:
        return is_right(typed) ? kPasswordRight : kPasswordWrong;
      case Press::kCancel:
        return kPasswordCancelled;
      case Press::kThird:
        return kPasswordThirdButton;
      case Press::kEnded:
        return kDialogEnded;
    }
    return kPasswordDialogFailed;
  }

  std::optional<std::vector<std::string>> RunFileChooser(
      Window* owner, const FileChooserRequest& request) override {
    chooser_owners.push_back(owner);
    requests.push_back(request);
    if (while_open) while_open();
    return chosen;
  }

  void EndAll() override { ++end_all_count; }

  // The password dialog.
  std::u16string typed;
  Press press = Press::kOk;
  std::vector<Window*> password_owners;
  std::vector<PasswordDialogTexts> password_texts;
  // The choosers.
  std::optional<std::vector<std::string>> chosen;
  std::vector<Window*> chooser_owners;
  std::vector<FileChooserRequest> requests;
  // Runs while a dialog is open (its nested loop).
  std::function<void()> while_open;
  int end_all_count = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_DIALOGS_H_
