/*
 * Turns the page's Windows-style file dialog arguments into a FileChooserRequest. The filter text
 * is split into description and pattern pairs, and each pattern becomes a case-insensitive glob;
 * save requests also carry a hook that adds the default extension. FileSelect and FolderSelect
 * both run the chooser inside a ModalCounts scope that disarms the watchdog while it is open. Each
 * answers the page only when a path comes back.
 */
#include "windows/file_picker_commands.h"

namespace quorvane {
namespace {

// Keeps empty parts. "a||b" gives three parts, "" gives one empty part, and a separator at the end
// yields a trailing empty string.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilter> filters;
  if (filter.empty()) return filters;
  const std::vector<std::string> parts = Split(filter, '|');
  // An odd count means a description lacks its pattern list; for example, "Text|*.txt|All" splits
  // into three parts. The whole filter is then dropped.
  if (parts.size() % 2 != 0) return filters;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilter entry{parts[i], {}};
    for (const std::string& pattern : Split(parts[i + 1], ';')) {
      if (!pattern.empty()) entry.patterns.push_back(CaseInsensitiveGlob(pattern));
    }
    // A pair whose patterns are all empty, like "|" split into "" and "", adds no filter.
    if (!entry.patterns.empty()) filters.push_back(std::move(entry));
  }
  return filters;
}

std::string CaseInsensitiveGlob(std::string_view pattern) {
  // Windows reads "*.*" (and "*.") as every name, dot or not.
  if (pattern == "*.*" || pattern == "*.") return "*";
  std::string glob;
  for (char c : pattern) {
    if (IsAsciiLetter(c)) {
      // Setting bit 0x20 lowers an ASCII capital, and subtracting it from the lower letter gives
      // the capital, so 'T' yields "[tT]". Bytes outside ASCII, such as UTF-8 text, fall to the
      // last branch unchanged.
      const char lower = static_cast<char>(c | 0x20);
      glob += '[';
      glob += lower;
      glob += static_cast<char>(lower - 0x20);
      glob += ']';
    } else if (c == '[' || c == ']' || c == '\\') {
      // Plain characters in a Windows pattern, special in a glob.
      glob += '\\';
      glob += c;
    } else {
      glob += c;
    }
  }
  return glob;
}

std::string AddDefaultExtension(const std::string& path, std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  // This is the last dot anywhere in the path. Only a dot past the last slash counts, so
  // "/d.x/diary" still gets the extension.
  const std::size_t dot = path.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot != std::string::npos && dot > name_start) return path;
  return path + "." + std::string(extension);
}

void FilePickerCommands::FileSelect(const FileSelectArguments& arguments,
                                    const AnswerToSender& answer) {
  Window* main = counts_.host().MainWindow();
  if (main == nullptr) return;
  FileChooserRequest request;
  request.kind = arguments.save ? FileChooserKind::kSave : FileChooserKind::kOpen;
  request.filters = ParseFileFilter(arguments.filter);
  request.initial_folder = arguments.initial_folder;
  request.initial_name = arguments.initial_name;
  // Multiple selection applies only to opening and overwrite confirmation only to saving; other
  // flag bits are not read.
  request.multiple = !arguments.save && (arguments.flags & kOfnAllowMultiSelect) != 0;
  request.confirm_overwrite = arguments.save && (arguments.flags & kOfnOverwritePrompt) != 0;
  if (arguments.save) {
    // The hook travels with the request to the chooser, and it is also applied below to every
    // returned path.
    request.complete_save_path = [extension = arguments.default_extension](const std::string& chosen) {
      return AddDefaultExtension(chosen, extension);
    };
  }
  std::optional<std::vector<std::string>> paths;
  {
    // The watchdog is disarmed only while the chooser runs; leaving the scope re-arms it before
    // any answer is sent.
    ModalCounts::Scope scope(counts_, /*disarms_watchdog=*/true, /*marks_modal_box=*/false);
    paths = dialogs_.RunFileChooser(main, request);
  }
  // Nothing is answered on cancel or on an empty choice.
  if (!paths || paths->empty()) return;
  ValueTree list = ValueTree::array();
  for (const std::string& path : *paths) {
    list.push_back(request.complete_save_path ? request.complete_save_path(path) : path);
  }
  answer({"onAppFileSelect", ValueTree::array({arguments.save, std::move(list), arguments.tag})});
}

void FilePickerCommands::FolderSelect(const std::string& title, const std::string& tag,
                                      const AnswerToSender& answer) {
  Window* main = counts_.host().MainWindow();
  if (main == nullptr) return;
  FileChooserRequest request;
  request.kind = FileChooserKind::kFolder;
  request.title = title;
  std::optional<std::vector<std::string>> paths;
  {
    ModalCounts::Scope scope(counts_, /*disarms_watchdog=*/true, /*marks_modal_box=*/false);
    paths = dialogs_.RunFileChooser(main, request);
  }
  if (!paths || paths->empty()) return;
  // Only the first path is answered, even if several come back.
  answer({"onAppFolderSelect", ValueTree::array({paths->front(), tag})});
}

}  // namespace quorvane
