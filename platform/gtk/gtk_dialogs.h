// The password dialog and the file and folder choosers on GTK.
#ifndef VELMORA_PLATFORM_GTK_GTK_DIALOGS_H_
#define VELMORA_PLATFORM_GTK_GTK_DIALOGS_H_

#include <gtk/gtk.h>

#include <vector>

#include "platform/dialogs.h"

namespace quorvane {

class GtkDialogs : public Dialogs {
 public:
  int RunPasswordDialog(Window* owner, const PasswordDialogTexts& texts,
                        const PasswordCheck& is_right) override;
  std::optional<std::vector<std::string>> RunFileChooser(
      Window* owner, const FileChooserRequest& request) override;
  void EndAll() override;

 private:
  // Runs the dialog modally, keeping it in `open_` meanwhile.
  int Run(GtkDialog* dialog);

  std::vector<GtkDialog*> open_;
};

// The GtkWindow behind a window of ours; null for none.
GtkWindow* GtkWindowOf(Window* window);

// The response GtkDialogs and GtkMessageBoxes give a dialog that the program
// ends.
inline constexpr int kEndedResponse = 1000;

// Runs `dialog` modally with gtk_dialog_run, keeping it in `open` meanwhile,
// so that EndOpenDialogs can end it.
int RunTrackedDialog(GtkDialog* dialog, std::vector<GtkDialog*>& open);
void EndOpenDialogs(const std::vector<GtkDialog*>& open);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_DIALOGS_H_
