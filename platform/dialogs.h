// Modal dialogs other than message boxes: the password dialog and the file
// and folder choosers. Each blocks until it is answered, running a nested
// loop of the UI thread.
#ifndef VELMORA_PLATFORM_DIALOGS_H_
#define VELMORA_PLATFORM_DIALOGS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class Window;

// Results of the password dialog, the numbers the page knows.
inline constexpr int kPasswordRight = 3;
inline constexpr int kPasswordWrong = 1;
inline constexpr int kPasswordCancelled = 2;
inline constexpr int kPasswordThirdButton = 4;
inline constexpr int kPasswordDialogFailed = -1;
// Ended by the program (it is closing): nothing to answer.
inline constexpr int kDialogEnded = -2;

struct PasswordDialogTexts {
  std::string title;
  std::string ok;
  std::string cancel;
  std::string third;
};

// Says whether the typed password is the right one. The text is the
// dialog's only copy and is wiped when the call returns.
using PasswordCheck = std::function<bool(std::u16string_view typed)>;

enum class FileChooserKind { kOpen, kSave, kFolder };

struct FileFilter {
  std::string name;
  // Shell glob patterns (fnmatch), matched as written.
  std::vector<std::string> patterns;
};

struct FileChooserRequest {
  FileChooserKind kind = FileChooserKind::kOpen;
  std::string title;
  std::vector<FileFilter> filters;  // empty: every file
  std::string initial_folder;       // empty: the toolkit's choice
  std::string initial_name;
  bool multiple = false;            // open only
  bool confirm_overwrite = false;   // save only
  // Save only: the path the chosen one becomes (a default extension added);
  // overwriting is confirmed for that path. Empty: the chosen path.
  std::function<std::string(const std::string& chosen)> complete_save_path;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // OK (or Enter) checks the typed text: kPasswordRight or kPasswordWrong;
  // Cancel, Escape and the close box kPasswordCancelled; the third button
  // kPasswordThirdButton. `owner` may be null.
  virtual int RunPasswordDialog(Window* owner, const PasswordDialogTexts& texts,
                                const PasswordCheck& is_right) = 0;

  // The chosen paths in the chooser's order; nullopt when cancelled, failed
  // or ended by the program.
  virtual std::optional<std::vector<std::string>> RunFileChooser(
      Window* owner, const FileChooserRequest& request) = 0;

  // Ends every open dialog as kDialogEnded (choosers: nullopt).
  virtual void EndAll() = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_DIALOGS_H_
