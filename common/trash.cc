#include "common/trash.h"

#include <gio/gio.h>

#include "common/file_path.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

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
  if (path.empty()) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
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
  return MoveToRecycleBin(StripLongPathPrefix(path));
}

}  // namespace quorvane
