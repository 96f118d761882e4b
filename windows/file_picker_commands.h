// The page's file and folder choosers ("FileSelect", "FolderSelect"): the
// Windows filter text and flags read into a chooser request, the chosen
// paths answered to the page.
#ifndef VELMORA_WINDOWS_FILE_PICKER_COMMANDS_H_
#define VELMORA_WINDOWS_FILE_PICKER_COMMANDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "windows/message_box_host.h"

namespace quorvane {

inline constexpr int kOfnOverwritePrompt = 0x2;
inline constexpr int kOfnAllowMultiSelect = 0x200;

// "Text files|*.txt;*.text|All files|*.*": description and pattern list
// pairs split at "|", patterns at ";". An empty text or an unpaired last
// part gives no filters (every file shows).
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// A glob that matches what `pattern` matches on Windows, letters in either
// case: "*.Txt" gives "*.[tT][xX][tT]"; "*.*" matches every name, also one
// without a dot.
std::string CaseInsensitiveGlob(std::string_view pattern);

// `name` with "." and the default extension when its last component has no
// extension of its own; unchanged otherwise or when `extension` is empty.
std::string AddDefaultExtension(const std::string& path, std::string_view extension);

struct FileSelectArguments {
  bool save = false;
  std::string filter;
  std::string default_extension;
  std::string initial_name;
  std::string initial_folder;
  int flags = 0;
  std::string tag;
};

class FilePickerCommands {
 public:
  FilePickerCommands(ModalCounts& counts, Dialogs& dialogs) : counts_(counts), dialogs_(dialogs) {}

  // Answers onAppFileSelect(save, [paths], tag) on a choice, nothing on
  // cancel or without a main window.
  void FileSelect(const FileSelectArguments& arguments, const AnswerToSender& answer);
  // Answers onAppFolderSelect(folder, tag) on a choice.
  void FolderSelect(const std::string& title, const std::string& tag, const AnswerToSender& answer);

 private:
  ModalCounts& counts_;
  Dialogs& dialogs_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_FILE_PICKER_COMMANDS_H_
