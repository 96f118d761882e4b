/*
 * Screens requests to open an address or a path before they are handed to the ShellOpener.
 * IsOpenableUrl accepts only http, https and mailto addresses that have no control characters.
 * BrowseFile first resolves links. It opens folders, and it opens regular files only when they
 * have no execute bit, no ".desktop" suffix under either name, and a content type that
 * ContentTypeIsA does not match against any entry of kProgramTypes.
 */
#include "windows/shell_open_commands.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace quorvane {
namespace {

// Content types that run code when opened, with their subclasses (the type
// database makes shell scripts a kind of application/x-executable, and so
// on).
constexpr std::string_view kProgramTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-shellscript",
    "text/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-appimage",
    "application/vnd.appimage",
    "application/x-perl",
    "text/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-ruby",
    "text/x-csh",
    "text/x-tcl",
    "application/x-php",
    "application/javascript",
    "text/javascript",
    "application/x-flatpak",
    "application/vnd.flatpak.ref",
    "application/x-deb",
    "application/x-rpm",
};

// Folds only ASCII letters, by setting bit 0x20; any other byte, including the bytes of UTF-8
// sequences, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
    if (x != y) return false;
  }
  return true;
}

bool HasDesktopSuffix(std::string_view path) {
  constexpr std::string_view kSuffix = ".desktop";
  return path.size() >= kSuffix.size() &&
         EqualsIgnoringAsciiCase(path.substr(path.size() - kSuffix.size()), kSuffix);
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  // The scheme is everything before the first colon, so a leading colon gives an empty scheme,
  // which matches none of the accepted ones.
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  const std::string_view rest = url.substr(colon + 1);
  for (char c : url) {
    // Control characters have no place in an address; a launcher could
    // read them as separators.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // mailto needs at least one character after the colon.
  if (EqualsIgnoringAsciiCase(scheme, "mailto")) return !rest.empty();
  if (EqualsIgnoringAsciiCase(scheme, "http") || EqualsIgnoringAsciiCase(scheme, "https")) {
    return rest.size() > 2 && rest.substr(0, 2) == "//";
  }
  return false;
}

bool ShellOpenCommands::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  return shell_.OpenUri(url);
}

bool ShellOpenCommands::BrowseFile(const std::string& path) {
  if (path.empty()) return false;
  // Judge the file a link leads to, under its own name too.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  // A missing file or a broken link fails here.
  if (resolved == nullptr) return false;
  const std::string target = resolved.get();
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return false;
  // Folders are opened without the checks that follow.
  if (S_ISDIR(info.st_mode)) return shell_.OpenPath(target);
  if (!S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
  // Both names are tested, so a link named ".desktop" and a link pointing to a ".desktop" file are
  // both refused.
  if (HasDesktopSuffix(path) || HasDesktopSuffix(target)) return false;
  const std::string type = shell_.ContentTypeOf(target);
  // A content type that cannot be determined is refused rather than opened.
  if (type.empty()) return false;
  for (std::string_view kind : kProgramTypes) {
    // Each listed type is put to ContentTypeIsA, so a match against any one of them refuses the
    // file.
    if (shell_.ContentTypeIsA(type, std::string(kind))) return false;
  }
  return shell_.OpenPath(target);
}

}  // namespace quorvane
