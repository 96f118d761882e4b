/*
 * Runs GTK's modal dialogs for the password prompt and the file and folder choosers, plus the
 * tracking that lets the program end the dialogs it opened. Every modal run goes through
 * RunTrackedDialog, which keeps the dialog in a caller-owned list while gtk_dialog_run's nested
 * loop spins. EndOpenDialogs answers each listed dialog with kEndedResponse, and each caller turns
 * that into its own ended result. GtkDialogs owns one such list, and GtkMessageBoxes keeps another
 * through the same two functions.
 */
#include "platform/gtk/gtk_dialogs.h"

#include <algorithm>

#include "common/secure_wipe.h"
#include "common/text_conversion.h"
#include "platform/gtk/gtk_top_level_window.h"

namespace quorvane {
namespace {

// Custom response ids are positive, so they cannot clash with GTK's negative GTK_RESPONSE_*
// values, and they stay apart from kEndedResponse.
constexpr int kOkResponse = 1;
constexpr int kCancelResponse = 2;
constexpr int kThirdResponse = 4;

// kOpen, and any value not listed, falls through to the open action.
GtkFileChooserAction ActionOf(FileChooserKind kind) {
  switch (kind) {
    case FileChooserKind::kSave:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileChooserKind::kFolder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case FileChooserKind::kOpen:
      break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// Each filter becomes one GtkFileFilter whose glob patterns GTK matches. The chooser takes the new
// filter's floating reference, so nothing is freed here.
void AddFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& pattern : filter.patterns) {
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// Copies the chosen names, in the file system's encoding, then frees GTK's list and its strings.
// With one file selected, the vector has one entry.
std::vector<std::string> ChosenPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  g_slist_free_full(files, g_free);
  return paths;
}

// Asks yes or no modally over the chooser. Only Yes replaces, so closing the question counts as
// no.
bool ConfirmReplace(GtkWindow* parent, const std::string& path) {
  gchar* name = g_path_get_basename(path.c_str());
  GtkWidget* question = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_YES_NO,
                                               "A file named \"%s\" already exists. Replace it?", name);
  g_free(name);
  gtk_window_set_title(GTK_WINDOW(question), "Confirm Save As");
  const bool replace = gtk_dialog_run(GTK_DIALOG(question)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(question);
  return replace;
}

}  // namespace

// A window that is not a GtkTopLevelWindow, or a null window, gives null, which GTK takes as no
// parent.
GtkWindow* GtkWindowOf(Window* window) {
  auto* top = dynamic_cast<GtkTopLevelWindow*>(window);
  return top == nullptr ? nullptr : top->gtk_window();
}

// The dialog is removed by searching for it rather than from the back, so the right entry goes
// whatever else the list holds when the run returns.
int RunTrackedDialog(GtkDialog* dialog, std::vector<GtkDialog*>& open) {
  open.push_back(dialog);
  const int response = gtk_dialog_run(dialog);
  open.erase(std::find(open.begin(), open.end(), dialog));
  return response;
}

void EndOpenDialogs(const std::vector<GtkDialog*>& open) {
  // Ending a dialog returns from its loop only once this one unwinds; each
  // is still in the list until then.
  for (GtkDialog* dialog : open) gtk_dialog_response(dialog, kEndedResponse);
}

int GtkDialogs::Run(GtkDialog* dialog) { return RunTrackedDialog(dialog, open_); }

// Enter in the entry activates the default OK response. The typed text is read only on OK,
// converted to UTF-16 for the check and wiped right after it; every other response ends without
// reading it.
int GtkDialogs::RunPasswordDialog(Window* owner, const PasswordDialogTexts& texts,
                                  const PasswordCheck& is_right) {
  GtkWidget* dialog = gtk_dialog_new();
  if (dialog == nullptr) return kPasswordDialogFailed;
  gtk_window_set_title(GTK_WINDOW(dialog), texts.title.c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (GtkWindow* parent = GtkWindowOf(owner)) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 6);
  gtk_box_pack_start(GTK_BOX(content), entry, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts.ok.c_str(), kOkResponse);
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts.cancel.c_str(), kCancelResponse);
  gtk_dialog_add_button(GTK_DIALOG(dialog), texts.third.c_str(), kThirdResponse);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kOkResponse);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(entry);

  int result;
  switch (Run(GTK_DIALOG(dialog))) {
    case kOkResponse: {
      std::u16string typed = Utf8ToWide(gtk_entry_get_text(GTK_ENTRY(entry)));
      result = is_right(typed) ? kPasswordRight : kPasswordWrong;
      SecureWipe(typed);
      break;
    }
    case kThirdResponse:
      result = kPasswordThirdButton;
      break;
    case kEndedResponse:
      result = kDialogEnded;
      break;
    default:  // Cancel, Escape, the close box
      result = kPasswordCancelled;
      break;
  }
  // The entry's buffer zeroes its memory when it is emptied.
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  gtk_widget_destroy(dialog);
  return result;
}

// Returns null when the chooser cannot be made or the user does not accept. Otherwise it returns
// the chosen paths as GTK reports them.
std::optional<std::vector<std::string>> GtkDialogs::RunFileChooser(
    Window* owner, const FileChooserRequest& request) {
  const bool save = request.kind == FileChooserKind::kSave;
  // The titles Windows gives its own choosers when the page names none.
  const char* title = !request.title.empty() ? request.title.c_str()
                      : save                 ? "Save As"
                      : request.kind == FileChooserKind::kFolder ? "Select Folder"
                                                                 : "Open";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, GtkWindowOf(owner),
      ActionOf(request.kind), "_Cancel", GTK_RESPONSE_CANCEL,
      save ? "_Save" : request.kind == FileChooserKind::kFolder ? "_Select" : "_Open",
      GTK_RESPONSE_ACCEPT, nullptr);
  if (dialog == nullptr) return std::nullopt;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Local only, so every chosen entry has a file system path for ChosenPaths.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirm_overwrite ? TRUE : FALSE);
  AddFilters(chooser, request.filters);
  if (!request.initial_folder.empty()) {
    gtk_file_chooser_set_current_folder(chooser, request.initial_folder.c_str());
  }
  // A save chooser puts the bare name in its name field. Otherwise an absolute name selects that
  // file, a relative one is joined to the initial folder, and a relative name with no folder is
  // ignored.
  if (!request.initial_name.empty()) {
    if (save) {
      gtk_file_chooser_set_current_name(chooser, request.initial_name.c_str());
    } else if (request.initial_name.front() == '/') {
      gtk_file_chooser_set_filename(chooser, request.initial_name.c_str());
    } else if (!request.initial_folder.empty()) {
      gtk_file_chooser_set_filename(chooser, (request.initial_folder + "/" + request.initial_name).c_str());
    }
  }
  std::optional<std::vector<std::string>> paths;
  // Runs again only when the user accepts and then refuses a replacement. Cancel or the close box
  // leaves the loop with no paths, because a refused answer was reset before the rerun.
  while (Run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    paths = ChosenPaths(chooser);
    // The chooser asked about the name as typed; a default extension added
    // afterwards names another file, which must not be replaced unasked.
    if (save && request.confirm_overwrite && request.complete_save_path && paths->size() == 1) {
      const std::string completed = request.complete_save_path(paths->front());
      if (completed != paths->front() && g_file_test(completed.c_str(), G_FILE_TEST_EXISTS) &&
          !ConfirmReplace(GTK_WINDOW(dialog), completed)) {
        paths.reset();
        continue;
      }
    }
    break;
  }
  gtk_widget_destroy(dialog);
  return paths;
}

void GtkDialogs::EndAll() { EndOpenDialogs(open_); }

}  // namespace quorvane
