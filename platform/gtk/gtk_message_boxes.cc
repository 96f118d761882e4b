#include "platform/gtk/gtk_message_boxes.h"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_top_level_window.h"

namespace quorvane {
namespace {

struct ButtonSet {
  unsigned type;
  struct {
    const char* label;
    int result;  // the Windows ID* number
  } buttons[3];
};

// MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO,
// MB_RETRYCANCEL.
constexpr ButtonSet kButtonSets[] = {
    {0, {{"OK", 1}, {nullptr, 0}, {nullptr, 0}}},
    {1, {{"OK", 1}, {"Cancel", 2}, {nullptr, 0}}},
    {2, {{"Abort", 3}, {"Retry", 4}, {"Ignore", 5}}},
    {3, {{"Yes", 6}, {"No", 7}, {"Cancel", 2}}},
    {4, {{"Yes", 6}, {"No", 7}, {nullptr, 0}}},
    {5, {{"Retry", 4}, {"Cancel", 2}, {nullptr, 0}}},
};

}  // namespace

int GtkMessageBoxes::Show(Window* owner, const std::string& text, const std::string& caption,
                          unsigned type) {
  GtkWindow* parent = nullptr;
  if (auto* top = dynamic_cast<GtkTopLevelWindow*>(owner)) parent = top->gtk_window();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  const ButtonSet* set = &kButtonSets[0];
  for (const ButtonSet& candidate : kButtonSets) {
    if (candidate.type == (type & 0xF)) set = &candidate;
  }
  for (const auto& button : set->buttons) {
    if (button.label != nullptr) gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.result);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), set->buttons[0].result);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the box without a button counts as its cancel (or OK alone).
  if (response <= 0) {
    response = set->buttons[0].result;
    for (const auto& button : set->buttons) {
      if (button.result == 2) response = 2;
    }
  }
  return response;
}

}  // namespace quorvane
