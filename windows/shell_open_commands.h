// Opening addresses and files for the user ("OpenURL", "BrowseFile") with
// the desktop's default programs, limited to what cannot run code of its
// own: web and mail addresses, and existing documents and folders.
#ifndef VELMORA_WINDOWS_SHELL_OPEN_COMMANDS_H_
#define VELMORA_WINDOWS_SHELL_OPEN_COMMANDS_H_

#include <string>
#include <string_view>

#include "platform/shell_open.h"

namespace quorvane {

// http, https and mailto addresses, the scheme in any case.
bool IsOpenableUrl(std::string_view url);

class ShellOpenCommands {
 public:
  explicit ShellOpenCommands(ShellOpener& shell) : shell_(shell) {}

  // True when the address was handed on.
  bool OpenURL(const std::string& url);
  // Existing files and folders only; never a file with an execute bit, a
  // ".desktop" file, or a program or script by content type. True when the
  // path was handed on.
  bool BrowseFile(const std::string& path);

 private:
  ShellOpener& shell_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_SHELL_OPEN_COMMANDS_H_
