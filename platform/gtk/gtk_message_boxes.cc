/*
 * Maps a Windows-style message box type onto a GtkMessageDialog and returns the Windows ID number
 * of the button pressed. The low four bits pick a row of kButtonSets, bits 4 to 7 pick the icon,
 * and bits 8 to 11 pick the default button. The dialog runs through RunTrackedDialog so that
 * EndAll can end it.
 */
#include "platform/gtk/gtk_message_boxes.h"

#include "platform/gtk/gtk_dialogs.h"

namespace quorvane {
namespace {

struct Button {
  const char* label;
  int result;  // the Windows ID* number
};

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Buttons are packed from the front; a nullptr label marks the unused places.
struct ButtonSet {
  Button buttons[3];
  // What closing the box or Escape answers; 0: the box cannot be closed so.
  int close_result;
};

// MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO,
// MB_RETRYCANCEL, MB_CANCELTRYCONTINUE, by their number.
constexpr ButtonSet kButtonSets[] = {
    {{{"OK", kIdOk}, {nullptr, 0}, {nullptr, 0}}, kIdOk},
    {{{"OK", kIdOk}, {"Cancel", kIdCancel}, {nullptr, 0}}, kIdCancel},
    {{{"_Abort", 3}, {"_Retry", 4}, {"_Ignore", 5}}, 0},
    {{{"_Yes", 6}, {"_No", 7}, {"Cancel", kIdCancel}}, kIdCancel},
    {{{"_Yes", 6}, {"_No", 7}, {nullptr, 0}}, 0},
    {{{"_Retry", 4}, {"Cancel", kIdCancel}, {nullptr, 0}}, kIdCancel},
    {{{"Cancel", kIdCancel}, {"_Try Again", 10}, {"_Continue", 11}}, kIdCancel},
};

// Only bits 4 to 7 count: a type of 0x34 gives 0x30, a warning icon, and any other value shows no
// icon.
GtkMessageType IconOf(unsigned type) {
  switch (type & 0xF0) {
    case 0x10:
      return GTK_MESSAGE_ERROR;
    case 0x20:
      return GTK_MESSAGE_QUESTION;
    case 0x30:
      return GTK_MESSAGE_WARNING;
    case 0x40:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

// Escape: swallowed when the box cannot be closed without a button.
void OnClose(GtkDialog* dialog, gpointer) { g_signal_stop_emission_by_name(dialog, "close"); }
// Returning TRUE keeps the window from being destroyed when the close box or the window manager
// asks.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

}  // namespace

int GtkMessageBoxes::Show(Window* owner, const std::string& text, const std::string& caption,
                          unsigned type) {
  GtkWidget* dialog = gtk_message_dialog_new(GtkWindowOf(owner), GTK_DIALOG_MODAL, IconOf(type),
                                             GTK_BUTTONS_NONE, "%s", text.c_str());
  if (dialog == nullptr) return 0;
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  const unsigned set_number = type & 0xF;
  const ButtonSet& set =
      set_number < std::size(kButtonSets) ? kButtonSets[set_number] : kButtonSets[0];
  int count = 0;
  for (const Button& button : set.buttons) {
    if (button.label == nullptr) continue;
    gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.result);
    ++count;
  }
  // MB_DEFBUTTON2 and 3 pick the second or third button, when there is one.
  const int default_index = static_cast<int>((type >> 8) & 0xF);
  // Example: type 0x103 picks Yes, No, Cancel with index 1, so No (7) is the default. With OK
  // alone, an index of 1 or 2 falls back to the first button.
  const int default_result = set.buttons[default_index < count ? default_index : 0].result;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_result);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_result)) {
    gtk_widget_grab_focus(button);
  }
  if (set.close_result == 0) {
    gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
    g_signal_connect(dialog, "close", G_CALLBACK(OnClose), nullptr);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), nullptr);
  }
  int response = RunTrackedDialog(GTK_DIALOG(dialog), open_);
  gtk_widget_destroy(dialog);
  if (response == kEndedResponse) return kMessageBoxEnded;
  // Escape and the close box give GTK's negative responses, which become the set's close result.
  if (response <= 0) response = set.close_result;
  return response;
}

void GtkMessageBoxes::EndAll() { EndOpenDialogs(open_); }

}  // namespace quorvane
