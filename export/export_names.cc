/*
 * Decides whether an export name is free, using lstat so that a link (even a dangling one) counts
 * as taken, and checks that text is one file name.
 */
#include "export/export_names.h"

#include <sys/stat.h>

#include <cerrno>

namespace quorvane {

NameState ProbeName(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return NameState::kTaken;
  return errno == ENOENT ? NameState::kMissing : NameState::kUnknown;
}

bool IsSingleNameComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace quorvane
