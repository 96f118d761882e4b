/*
 * Moves paths to the desktop Trash through GIO, and for items already in a Trash, copies them back
 * out or deletes them together with their info file. MoveToRecycleBin reports each outcome through
 * SetLastError and maps GIO error codes to WinError values. RecycleFile and DeleteRecycleFile
 * first pass the item path through TrashOfItem. It resolves the containing folder with realpath
 * and accepts the item only when that folder is a Trash files folder and the name is a single
 * component; otherwise nothing is touched.
 */
#include "common/trash.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/file_path.h"
#include "common/file_system.h"
#include "common/safe_save.h"
#include "common/text_conversion.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

// Called only after g_file_trash has failed, so error is set; any domain other than G_IO_ERROR,
// and any unlisted code, gives kErrorGenFailure.
WinError ErrorFromGio(const GError* error) {
  if (error->domain != G_IO_ERROR) return kErrorGenFailure;
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return kErrorFileNotFound;
    case G_IO_ERROR_PERMISSION_DENIED: return kErrorAccessDenied;
    case G_IO_ERROR_NOT_SUPPORTED: return kErrorNotSupported;
    default: return kErrorGenFailure;
  }
}

}  // namespace

bool MoveToRecycleBin(const std::string& path) {
  // An empty path fails as file-not-found without reaching GIO.
  if (path.empty()) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  // The GFile is released before the result is examined; the GError is owned separately and is
  // freed after it has been mapped.
  g_object_unref(file);
  if (!moved) {
    SetLastError(ErrorFromGio(error));
    g_error_free(error);
    return false;
  }
  SetLastError(kErrorSuccess);
  return true;
}

bool RecycleLongPath(const std::string& path) {
  std::string plain;
  // When the conversion fails, MoveToRecycleBin is never called.
  return ToSystemPath(path, &plain) && MoveToRecycleBin(plain);
}

}  // namespace quorvane

namespace quorvane {
namespace {

std::string RealPath(const std::string& path) {
  // With a null buffer, realpath allocates the result with malloc, hence the free; any failure,
  // such as a missing path, gives an empty string.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string real(resolved);
  std::free(resolved);
  return real;
}

std::string LastComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Examples: "/a/b" gives "/a", "/a" gives "/", and "a" with no slash gives an empty string.
std::string Parent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsSingleComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// `folder` is a real path (no links, no "." or "..").
bool IsTrashFilesFolder(const std::string& folder) {
  if (LastComponent(folder) != "files") return false;
  const std::string trash = Parent(folder);
  // The home Trash is resolved as well, so both sides compare as real paths; when it does not
  // exist the result is empty and only the volume forms can match, e.g. ".Trash-1000" or
  // ".Trash/1000" for uid 1000.
  const std::string home_trash = RealPath(std::string(g_get_user_data_dir()) + "/Trash");
  if (!home_trash.empty() && trash == home_trash) return true;
  const std::string uid = std::to_string(::getuid());
  if (LastComponent(trash) == ".Trash-" + uid) return true;
  return LastComponent(trash) == uid && LastComponent(Parent(trash)) == ".Trash";
}

// The Trash folder holding the item (".../Trash"), or "" when the item is
// not NAME in a Trash files folder.
std::string TrashOfItem(const std::string& item_path, std::string* name) {
  const auto slash = item_path.find_last_of('/');
  if (slash == std::string::npos) return "";
  *name = item_path.substr(slash + 1);
  // Only the folder part is resolved, not the item, so an item that is itself a link is judged
  // where it sits; a trailing slash leaves an empty name and "." or ".." are refused here, though
  // name has already been written.
  if (!IsSingleComponent(*name)) return "";
  // A path such as "files/../info/x" resolves to the info folder and fails the "files" check.
  const std::string folder = RealPath(slash == 0 ? "/" : item_path.substr(0, slash));
  if (folder.empty() || !IsTrashFilesFolder(folder)) return "";
  return Parent(folder);
}

bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(from, error);
  if (error) return false;
  // Links are recreated as links, never followed, and replace whatever is at the target.
  if (std::filesystem::is_symlink(status)) {
    std::filesystem::remove(to, error);
    std::filesystem::copy_symlink(from, to, error);
    return !error;
  }
  if (!std::filesystem::is_directory(status)) return CopyFileLongPath(from.string(), to.string(), false);
  // An existing folder at the target is merged into, and entries copied before a failure stay
  // there.
  if (!std::filesystem::is_directory(to, error) && !std::filesystem::create_directory(to, error)) return false;
  // With an error_code the iterator does not throw; the loop stops at the first iteration error,
  // which is then reported as false.
  for (std::filesystem::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    if (!CopyTree(it->path(), to / it->path().filename())) return false;
  }
  return !error;
}

}  // namespace

bool RecycleFile(const RecycleBinItem& item, const std::u16string& folder) {
  if (item.recycleFilePath.empty() || item.itemName.empty()) return false;
  std::string source;
  std::string target;
  if (!ToSystemPath(WideToUtf8(item.recycleFilePath), &source) ||
      !ToSystemPath(WideToUtf8(folder), &target)) {
    return false;
  }
  const std::string item_name = WideToUtf8(item.itemName);
  std::string name;
  // The item name must be a single component, so the copy lands directly inside folder; "a/b" and
  // ".." are refused.
  if (TrashOfItem(source, &name).empty() || !IsSingleComponent(item_name)) return false;
  struct stat st;
  // lstat confirms that the item exists without following it when it is a link.
  if (::lstat(source.c_str(), &st) != 0) return false;
  // Either separator counts as a folder ending; otherwise one slash is added, so "/out" and "x"
  // give "/out/x".
  if (!target.empty() && target.back() != '/' && target.back() != '\\') target += '/';
  target += item_name;
  if (!CreateParentFolders(target)) return false;
  return CopyTree(source, target);
}

bool DeleteRecycleFile(const RecycleBinItem& item) {
  std::string path;
  if (!ToSystemPath(WideToUtf8(item.recycleFilePath), &path)) return false;
  std::string name;
  const std::string trash = TrashOfItem(path, &name);
  if (trash.empty()) return false;
  // Both paths are rebuilt from the resolved Trash folder, so what gets removed is the real item
  // even when the given path ran through a link.
  const std::string data = trash + "/files/" + name;
  const std::string info = trash + "/info/" + name + ".trashinfo";
  struct stat st;
  if (::lstat(data.c_str(), &st) != 0 || ::lstat(info.c_str(), &st) != 0) return false;
  std::error_code error;
  // remove_all deletes a link itself, not its target; the info file is unlinked only after the
  // item is gone, so a failing unlink leaves the info file without its item.
  std::filesystem::remove_all(data, error);
  if (error) return false;
  return ::unlink(info.c_str()) == 0;
}

}  // namespace quorvane
