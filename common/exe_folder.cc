/*
 * Finds the folder of the running program from /proc/self/exe, unless a process-wide override set
 * by SetExeFolder is present. The override is a mutex-guarded string checked on every call.
 */
#include "common/exe_folder.h"

#include <mutex>
#include <system_error>
#include <filesystem>

namespace quorvane {
namespace {

std::mutex g_folder_mutex;
std::string g_folder_override;  // guarded by g_folder_mutex

std::string FolderOfRunningExecutable() {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return {};
  const auto cut = exe.find_last_of('/');
  // A path with no "/" gives empty text; a path whose only "/" is the first character gives the
  // root "/".
  if (cut == std::string::npos || cut == 0) return cut == 0 ? "/" : std::string();
  return exe.substr(0, cut + 1);
}

}  // namespace

std::string GetExeFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folder_mutex);
    if (!g_folder_override.empty()) return g_folder_override;
  }
  // This runs outside the lock, and the link is read again on every call that has no override.
  return FolderOfRunningExecutable();
}

std::string GetExeFolderA() { return GetExeFolder(); }

void SetExeFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder_override = folder;
  // A "/" is appended so callers can add a file name directly; an empty override stays empty.
  if (!g_folder_override.empty() && g_folder_override.back() != '/') {
    g_folder_override += '/';
  }
}

}  // namespace quorvane
