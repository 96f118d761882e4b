/*
 * Hands one stored attachment to an outgoing file drag. Begin checks the name, makes a private
 * temporary folder once, empties it, keeps the request and starts the drag with two callbacks.
 * When the drop target asks, ProvideFile writes the file into that folder through AttachmentFiles
 * once, and returns the same path on later asks. The other callback and the destructor forget the
 * request, overwriting its cipher text. The destructor also empties and removes the folder.
 */
#include "windows/drag_out.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "common/secure_wipe.h"

namespace quorvane {
namespace {

constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of Linux file systems

}  // namespace

// Accepts only one path component: 1 to 255 bytes, not "." or "..", with no slash or NUL.
bool IsDragFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

DragOut::DragOut(AttachmentFiles& files, DragSource& source, std::string parent)
    : files_(files), source_(source), parent_(std::move(parent)) {}

DragOut::~DragOut() {
  ForgetRequest();
  if (!folder_.empty()) {
    EmptyFolder();
    ::rmdir(folder_.c_str());
  }
}

bool DragOut::Begin(const std::string& database_path, const std::string& cipher_text,
                    const std::string& guid, const std::string& file_name) {
  // The name is checked before the folder is made, so a bad name creates nothing.
  if (!IsDragFileName(file_name) || !MakeFolder()) return false;
  ForgetRequest();
  // Any earlier request is wiped and its written file removed before the new one is kept.
  EmptyFolder();
  request_ = Request{database_path, cipher_text, guid, file_name, std::nullopt};
  const bool started =
      source_.BeginFileDrag([this] { return ProvideFile(); }, [this] { ForgetRequest(); });
  // A drag that fails to start leaves no cipher text behind.
  if (!started) ForgetRequest();
  return started;
}

bool DragOut::MakeFolder() {
  if (!folder_.empty()) return true;
  // An empty parent means /tmp. mkdtemp replaces the XXXXXX in place and creates the folder with
  // mode 0700.
  std::string pattern = (parent_.empty() ? std::string("/tmp") : parent_) + "/velmora-drag-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;  // mode 0700
  // The trailing slash lets ProvideFile append the file name directly.
  folder_ = pattern + "/";
  return true;
}

void DragOut::EmptyFolder() {
  if (folder_.empty()) return;
  DIR* dir = ::opendir(folder_.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

void DragOut::ForgetRequest() {
  if (!request_) return;
  SecureWipe(request_->cipher_text);
  request_.reset();
}

std::optional<std::string> DragOut::ProvideFile() {
  if (!request_) return std::nullopt;
  // Repeated asks within one drag get the cached path, since the O_EXCL open below would fail on a
  // second write.
  if (request_->written) return request_->written;
  const std::string path = folder_ + request_->file_name;
  // O_EXCL and O_NOFOLLOW make the open fail if the name already exists or is a symbolic link; the
  // file is readable by the owner only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  bool ok =
      files_.WriteStoredFile(request_->database_path, request_->cipher_text, request_->guid, fd);
  // A failed close counts as a failed write.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  request_->written = path;
  return path;
}

}  // namespace quorvane
