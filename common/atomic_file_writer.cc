/*
 * Writes a file through a hidden temporary beside the target and then moves it into place, so
 * readers see either the old file or the whole new one. Open resolves a symbolic link, refuses
 * folders and unwritable files, records the old permission bits and creates the temporary with
 * O_EXCL. Write appends to it. Commit renames it over the target, while CommitNew places it only
 * where no file exists. Calls go Open, Write, then one commit; Discard, run by Open and by the
 * destructor, deletes any temporary not yet placed.
 */
#include "common/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/file_path.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

// Six bytes become twelve hex digits. If getrandom fails, a per-thread counter and the process id
// fill the first two bytes and the rest stay zero.
std::string RandomSuffix() {
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Uniqueness comes from O_EXCL; the name only has to differ between tries.
    static thread_local unsigned counter = 0;
    bytes[0] = static_cast<unsigned char>(++counter);
    bytes[1] = static_cast<unsigned char>(::getpid());
  }
  // Each snprintf writes two digits and a NUL that the next call overwrites; the last NUL lands in
  // the final slot of the 13-byte buffer.
  char text[2 * sizeof bytes + 1];
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  }
  return text;
}

// A hidden name beside the target, short enough for any target name.
std::string TemporaryName(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The name is cut to 200 bytes, so the result is at most 219: ".~" is 2, the dot 1, the hex
  // digits 12 and ".tmp" 4.
  return folder + ".~" + name.substr(0, 200) + "." + RandomSuffix() + ".tmp";
}

// The file a write would really change: a symbolic link is written through.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  // Renaming over a link would replace the link itself. Resolving it also puts the temporary in
  // the real file's folder, so the rename stays on one file system. A missing path or a failed
  // realpath keeps the path as given.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string real(resolved);
  std::free(resolved);
  return real;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(const std::string& path) {
  // Reopening a writer that still holds a temporary drops that temporary first.
  Discard();
  std::string plain;
  if (!ToSystemPath(path, &plain)) return false;
  target_ = ResolveTarget(plain);
  // This is reset for each new target, so UseMode takes effect only when it is called after Open.
  keep_mode_ = false;
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    // AT_EACCESS checks with the effective ids, as opening for writing would.
    if (S_ISDIR(st.st_mode) || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      SetLastError(kErrorAccessDenied);
      return false;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    mode_ = st.st_mode & 07777;
    keep_mode_ = true;
  }
  // Only a clash with an existing name leads to another try; after 16 clashes Open fails with
  // kErrorCannotMake.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = TemporaryName(target_);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_ = FileHandle(fd);
      temporary_ = std::move(candidate);
      SetLastError(kErrorSuccess);
      return true;
    }
    if (errno != EEXIST) {
      // Only the folder can be missing: the name itself is new.
      SetLastError(errno == ENOENT ? kErrorPathNotFound : WinErrorFromErrno(errno));
      return false;
    }
  }
  SetLastError(kErrorCannotMake);
  return false;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (!file_.valid()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return file_.Write(data, size);
}

bool AtomicFileWriter::Commit() {
  if (!file_.valid()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // Without this the new file would keep the 0666 it was created with, less the umask.
  if (keep_mode_) ::fchmod(file_.fd(), mode_);
  // On failure temporary_ stays set, so the destructor removes the temporary and the target is
  // untouched.
  if (!file_.Sync() || !file_.Close()) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  temporary_.clear();
  SetLastError(kErrorSuccess);
  return true;
}

// Unlike Commit, CommitNew applies no permission bits.
bool AtomicFileWriter::CommitNew() {
  if (!file_.valid()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!file_.Sync() || !file_.Close()) return false;
  if (!PlaceWithoutReplacing()) return false;
  temporary_.clear();
  SetLastError(kErrorSuccess);
  return true;
}

// renameat2 refuses an existing name atomically; file systems without it get
// a hard link, which refuses one just as well, and lose the temporary name.
bool AtomicFileWriter::PlaceWithoutReplacing() {
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
    if (::link(temporary_.c_str(), target_.c_str()) == 0) {
      ::unlink(temporary_.c_str());
      return true;
    }
  }
  // errno here comes from renameat2 or, after the fallback, from link.
  SetLastError(errno == EEXIST ? kErrorAlreadyExists : WinErrorFromErrno(errno));
  return false;
}

// Each successful commit clears temporary_, so a placed file is never unlinked here.
void AtomicFileWriter::Discard() {
  file_.Close();
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace quorvane
