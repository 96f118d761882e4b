/*
 * Gives Linux the results a Windows host would give for file operations: each wrapper turns the
 * caller's path into a plain system path with ToSystemPath, makes the POSIX call, and leaves a
 * Windows code in the last error through Fail, FailWithErrno or Succeed. FileHandle owns one
 * descriptor and is what CreateFileLongPath returns and what the read, copy and wipe helpers work
 * through. Copies, wipes and whole-file reads move data in 64 KiB pieces. A copy over an existing
 * file goes through AtomicFileWriter, so the old file survives a copy that stops half-way.
 */
#include "common/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/atomic_file_writer.h"
#include "common/file_path.h"
#include "common/text_conversion.h"
#include "common/wildcard.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Piece size for copying, wiping and reading. A 300001-byte wipe writes four full pieces (262144
// bytes) and then one of 37857.
constexpr std::size_t kCopyChunk = 1 << 16;

// Reads errno at once, so it must be called right after the failing call, before anything else can
// change errno.
bool FailWithErrno() {
  SetLastErrorFromErrno(errno);
  return false;
}

bool Fail(WinError code) {
  SetLastError(code);
  return false;
}

// Success also sets the last error, so a caller reading it after a true result never sees an older
// failure.
bool Succeed() {
  SetLastError(kErrorSuccess);
  return true;
}

// Windows tells a missing folder on the way (3) from a missing file (2).
WinError MissingEntryError(const std::string& path) {
  // For "/tmp/a/b.txt" the folder "/tmp/a" is examined: if it is a folder the file alone is
  // missing (2), otherwise a folder on the way is (3). A path with no slash, or whose only slash
  // is the leading root one, always gives 2.
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kErrorFileNotFound;
  struct stat st;
  const std::string folder = path.substr(0, slash);
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kErrorFileNotFound
                                                                  : kErrorPathNotFound;
}

// Windows reports an existing target of a file creation as 80, of a folder
// creation or a move as 183.
WinError FileCreationError(int errno_value, const std::string& path) {
  // EEXIST only happens with O_EXCL, that is kCreateNew, and becomes 80.
  if (errno_value == EEXIST) return kErrorFileExists;
  if (errno_value == ENOENT) return MissingEntryError(path);
  return WinErrorFromErrno(errno_value);
}

// Only the two generic bits count. With read alone, or with neither bit, the open is read-only.
int OpenFlags(std::uint32_t access, CreationDisposition disposition) {
  int flags = O_CLOEXEC;
  const bool reads = access & kGenericRead;
  const bool writes = access & kGenericWrite;
  flags |= (reads && writes) ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  // kOpenExisting adds no O_CREAT, so a missing file fails with ENOENT. kTruncateExisting
  // truncates only a file that already exists.
  switch (disposition) {
    case CreationDisposition::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case CreationDisposition::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case CreationDisposition::kOpenExisting: break;
    case CreationDisposition::kOpenAlways: flags |= O_CREAT; break;
    case CreationDisposition::kTruncateExisting: flags |= O_TRUNC; break;
  }
  return flags;
}

// Writes all bytes; errno tells why not.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // A short write just moves `done` forward. When the next write hits a limit such as a full
    // disk or a file-size bound, it returns -1 and errno tells why. The bytes before that point
    // stay written.
    const ssize_t put = ::write(fd, in + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

// Reads from the descriptor's current offset, so the caller positions it first. EINTR is retried,
// and other read errors leave errno for the caller.
bool CopyOpenFile(int from, int to) {
  std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
  for (;;) {
    const ssize_t got = ::read(from, buffer.get(), kCopyChunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A read of 0 bytes is the end of the source. An empty source therefore copies nothing and
    // succeeds.
    if (got == 0) return true;
    if (!WriteAll(to, buffer.get(), static_cast<std::size_t>(got))) return false;
  }
}

bool ToSystemPath(std::string_view path, std::string* plain) {
  // Checked before the prefix is stripped, so a NUL anywhere in the path is refused and the system
  // is never called with it.
  if (path.find('\0') != std::string_view::npos) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  *plain = StripLongPathPrefix(path);
  return true;
}

// The source is left holding -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then keep the closed number.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

// Fills the buffer across several reads when the system returns short counts. On an error, `*read`
// still reports the bytes already in the buffer.
bool FileHandle::Read(void* buffer, std::size_t size, std::size_t* read) {
  std::size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < size) {
    const ssize_t got = ::read(fd_, out + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      *read = done;
      return FailWithErrno();
    }
    // At end of file it stops early and succeeds with fewer bytes, so a short count alone is not
    // an error.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  *read = done;
  return Succeed();
}

bool FileHandle::Write(const void* data, std::size_t size) {
  if (!WriteAll(fd_, data, size)) return FailWithErrno();
  return Succeed();
}

bool FileHandle::GetSize(std::uint64_t* size) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return FailWithErrno();
  *size = static_cast<std::uint64_t>(st.st_size);
  return Succeed();
}

bool FileHandle::Sync() {
  if (::fsync(fd_) != 0) return FailWithErrno();
  return Succeed();
}

bool FileHandle::Close() {
  // Calling it again is harmless. fd_ is cleared before close(), so neither a second Close nor the
  // destructor acts on a number the system may have handed to another open.
  if (fd_ < 0) return true;
  const int fd = std::exchange(fd_, -1);
  // A close interrupted by a signal has still released the descriptor.
  if (::close(fd) != 0 && errno != EINTR) return FailWithErrno();
  return true;
}

FileHandle CreateFileLongPath(const std::string& path, std::uint32_t access,
                              CreationDisposition disposition) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return FileHandle();
  // 0666 is narrowed by the process umask for newly created files.
  const int fd = ::open(plain.c_str(), OpenFlags(access, disposition), 0666);
  if (fd < 0) {
    SetLastError(FileCreationError(errno, plain));
    return FileHandle();
  }
  FileHandle handle(fd);
  struct stat st;
  // Linux lets a folder be opened read-only, so it is refused here with 5. The returned empty
  // handle lets `handle` close the descriptor on the way out.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return FileHandle();
  }
  SetLastError(kErrorSuccess);
  return handle;
}

bool CopyFileLongPath(const std::string& source, const std::string& destination,
                      bool fail_if_exists) {
  FileHandle from = CreateFileLongPath(source, kGenericRead, CreationDisposition::kOpenExisting);
  if (!from.valid()) return false;
  struct stat st;
  if (::fstat(from.fd(), &st) != 0) return FailWithErrno();
  std::string target;
  if (!ToSystemPath(destination, &target)) return false;
  // Truncating the destination would destroy a source that is the same file.
  struct stat existing;
  // A missing target is a normal case, so a failing stat only means "does not exist" here.
  const bool target_exists = ::stat(target.c_str(), &existing) == 0;
  if (target_exists && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
    return Fail(kErrorSharingViolation);
  }
  // Access time then modification time, the order futimens expects. They are taken from the source
  // before any byte is read.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!fail_if_exists && target_exists) {
    // A copy that fails half-way (a full disk) must not cost the old file:
    // the copy is made beside it and renamed over it when complete.
    AtomicFileWriter writer;
    if (!writer.Open(target)) return false;
    if (!CopyOpenFile(from.fd(), writer.fd())) return FailWithErrno();
    writer.UseMode(st.st_mode);
    ::futimens(writer.fd(), times);
    if (!writer.Commit()) return false;
    return Succeed();
  }
  // With fail_if_exists, O_EXCL turns an existing target into EEXIST, which becomes 80. Without
  // it, this path is reached only when the target was absent at the stat above.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (fail_if_exists ? O_EXCL : 0);
  // Created with the source's permission bits, but umask may narrow them. That is why fchmod sets
  // them again after the content is written.
  FileHandle to(::open(target.c_str(), flags, st.st_mode & 07777));
  if (!to.valid()) {
    // A folder cannot be the target of a copy.
    return Fail(errno == EISDIR ? kErrorAccessDenied : FileCreationError(errno, target));
  }
  if (!CopyOpenFile(from.fd(), to.fd())) {
    // The file was new: nothing of the half copy is worth keeping.
    const int error = errno;
    to.Close();
    ::unlink(target.c_str());
    errno = error;
    return FailWithErrno();
  }
  ::fchmod(to.fd(), st.st_mode & 07777);
  ::futimens(to.fd(), times);
  // close() can report an error from a write it deferred, so the copy only counts once Close
  // succeeds.
  if (!to.Close()) return false;
  return Succeed();
}

bool CreateDirectoryLongPath(const std::string& path) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return false;
  // An existing path fails with EEXIST, and the new folder's 0777 is narrowed by umask.
  if (::mkdir(plain.c_str(), 0777) != 0) return FailWithErrno();
  return Succeed();
}

bool PathFileExistsLongPath(const std::string& path) {
  std::string plain;
  struct stat st;
  if (!ToSystemPath(path, &plain)) return false;
  // stat follows links, so a link whose target is gone counts as missing.
  if (::stat(plain.c_str(), &st) != 0) return FailWithErrno();
  return Succeed();
}

bool PathIsDirectoryLongPath(const std::string& path) {
  std::string plain;
  struct stat st;
  if (!ToSystemPath(path, &plain)) return false;
  if (::stat(plain.c_str(), &st) != 0) return FailWithErrno();
  // An existing entry that is not a folder fails with kErrorDirectory rather than a not-found
  // code.
  if (!S_ISDIR(st.st_mode)) return Fail(kErrorDirectory);
  return Succeed();
}

bool FileExists(const std::string& path) {
  std::string plain;
  struct stat st;
  if (!ToSystemPath(path, &plain)) return false;
  if (::stat(plain.c_str(), &st) != 0) return FailWithErrno();
  return !S_ISDIR(st.st_mode);
}

bool DeleteFileLongPath(const std::string& path) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return false;
  struct stat st;
  // DeleteFileW refuses folders; unlink would say EISDIR or EPERM.
  if (::lstat(plain.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied);
  if (::unlink(plain.c_str()) != 0) return FailWithErrno();
  return Succeed();
}

bool RemoveDirectoryLongPath(const std::string& path) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return false;
  if (::rmdir(plain.c_str()) != 0) {
    // Linux may say EEXIST where it means "not empty".
    return Fail(errno == EEXIST ? kErrorDirNotEmpty : WinErrorFromErrno(errno));
  }
  return Succeed();
}

bool MoveFileLongPath(const std::string& source, const std::string& destination,
                      std::uint32_t flags) {
  std::string from;
  std::string to;
  if (!ToSystemPath(source, &from) || !ToSystemPath(destination, &to)) return false;
  // Without the replace flag, RENAME_NOREPLACE makes the kernel refuse an existing destination in
  // the same step as the rename.
  const unsigned rename_flags = (flags & kMoveFileReplaceExisting) ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), rename_flags) == 0) {
    return Succeed();
  }
  // EINVAL with the flag set is read as a file system that lacks RENAME_NOREPLACE, so existence is
  // tested first and a plain rename follows.
  if (errno == EINVAL && rename_flags != 0) {
    // A file system without RENAME_NOREPLACE: test, then rename.
    if (PathFileExistsLongPath(to)) return Fail(kErrorAlreadyExists);
    if (::rename(from.c_str(), to.c_str()) == 0) return Succeed();
  }
  if (errno == EEXIST) return Fail(kErrorAlreadyExists);
  // Only a move across file systems (EXDEV) may go on to the copy fallback. Every other error ends
  // the move here.
  if (errno != EXDEV) return FailWithErrno();
  if (!(flags & kMoveFileCopyAllowed)) return Fail(kErrorNotSameDevice);
  // Folders are never copied across file systems.
  if (PathIsDirectoryLongPath(from)) return Fail(kErrorNotSameDevice);
  if (!(flags & kMoveFileReplaceExisting) && PathFileExistsLongPath(to)) return Fail(kErrorAlreadyExists);
  // The source is removed only after the copy has succeeded. If that unlink fails, both files
  // remain.
  if (!CopyFileLongPath(from, to, !(flags & kMoveFileReplaceExisting))) return false;
  if (::unlink(from.c_str()) != 0) return FailWithErrno();
  return Succeed();
}

bool FindFirstFileLongPath(const std::string& pattern, std::vector<FindData>* entries) {
  entries->clear();
  std::string plain;
  if (!ToSystemPath(pattern, &plain)) return false;
  const auto cut = plain.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : plain.substr(0, cut + 1);
  const std::u32string mask = Utf8ToUtf32(cut == std::string::npos ? plain : plain.substr(cut + 1));
  // closedir runs on every return path, including the error returns below.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return Fail(errno == ENOENT ? kErrorPathNotFound : WinErrorFromErrno(errno));
  // readdir returns null both at the end of the folder and on an error. Clearing errno before each
  // call is the only way to tell these apart after the loop.
  for (errno = 0; const dirent* entry = ::readdir(dir.get()); errno = 0) {
    const std::string name = entry->d_name;
    if (!MatchesWildcard(mask, Utf8ToUtf32(name))) continue;
    FindData data;
    data.name = name;
    struct stat st;
    // stat follows links first. A link whose target is gone falls back to the link itself. If both
    // calls fail, the entry is kept with its defaults: not a folder, size 0.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 ||
        ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      data.is_directory = S_ISDIR(st.st_mode);
      data.size = data.is_directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    }
    entries->push_back(std::move(data));
  }
  if (errno != 0) return FailWithErrno();
  if (entries->empty()) return Fail(kErrorFileNotFound);
  // Byte order puts "A.TXT" before "b.txt", because upper-case letters come before lower-case
  // ones.
  std::sort(entries->begin(), entries->end(),
            [](const FindData& a, const FindData& b) { return a.name < b.name; });
  return Succeed();
}

bool CreateDirectoriesLongPath(const std::string& path, bool parent_only,
                               std::string* error_text) {
  // error_text may be null, and it is written only on failure.
  if (path.empty()) {
    if (error_text) *error_text = "path is empty";
    return false;
  }
  try {
    std::string plain;
    if (!ToSystemPath(path, &plain)) {
      if (error_text) *error_text = "path holds NUL";
      return false;
    }
    fs::path target(plain);
    // With parent_only, "a/b/c.txt" becomes "a/b". A bare "bare-name.txt" has an empty parent, so
    // the call succeeds without creating anything.
    if (parent_only) target = target.parent_path();
    if (target.empty()) return true;
    std::error_code ec;
    // Folders that already exist are not an error. The error_code overload reports file system
    // failures in `ec`, and the try block catches what is still thrown, such as by allocation.
    fs::create_directories(target, ec);
    if (ec) {
      if (error_text) *error_text = "create_directories failed: " + ec.message();
      SetLastErrorFromErrno(ec.value());
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    if (error_text) *error_text = std::string("exception: ") + e.what();
    return false;
  }
}

std::vector<std::string> ListFilesRecursive(const std::string& root) {
  std::vector<fs::path> found;
  std::error_code ec;
  std::string plain;
  if (!ToSystemPath(root, &plain)) return {};
  const fs::path start(plain);
  if (!fs::is_directory(start, ec)) return {};
  // skip_permission_denied passes over folders it may not read. Without follow_directory_symlink,
  // links to folders are not entered.
  fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, ec);
  if (ec) return {};
  for (const fs::recursive_directory_iterator end; it != end; ++it) {
    std::error_code status_error;
    // is_regular_file follows links, so a link to a file is listed. A dangling link, or one whose
    // status cannot be read, is skipped.
    if (it->is_regular_file(status_error) && !status_error) found.push_back(it->path());
  }
  // Component-wise order: a folder's files stay together before its siblings.
  std::sort(found.begin(), found.end());
  std::vector<std::string> files;
  files.reserve(found.size());
  for (fs::path& p : found) files.push_back(std::move(p).string());
  return files;
}

std::string GetFullPath(const std::string& path) {
  std::string plain;
  std::error_code ec;
  // An empty path is refused here rather than being resolved to the current folder.
  if (!ToSystemPath(path, &plain) || plain.empty())
    throw std::runtime_error("GetFullPathName failed");
  const fs::path absolute = fs::absolute(plain, ec);
  if (ec) throw std::runtime_error("GetFullPathName failed");
  // Normalisation is purely textual: "/a/b/../c" becomes "/a/c" without touching the disk, even if
  // "/a/b" is missing or a link.
  return absolute.lexically_normal().string();
}

std::uint64_t GetFileSizeByPath(const std::string& path) {
  std::string plain;
  struct stat st;
  // A missing or unreadable file gives 0, the same answer as an empty file.
  if (!ToSystemPath(path, &plain) || ::stat(plain.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string GetShortPath(const std::string& path) { return path; }

bool IsPathOnSsd(const std::string& path) {
  // A path that does not exist yet still lies on the volume of its nearest
  // existing ancestor.
  std::string plain;
  if (!ToSystemPath(path, &plain) || plain.empty()) return false;
  std::error_code ec;
  // "/tmp/d/not/yet/there" is shortened one component at a time until stat finds "/tmp/d".
  fs::path probe = fs::absolute(fs::path(plain).lexically_normal(), ec);
  if (ec) return false;
  struct stat st;
  while (::stat(probe.c_str(), &st) != 0) {
    // Once only the root is left and it still cannot be examined, the answer is false.
    if (!probe.has_relative_path()) return false;
    probe = probe.parent_path();
  }
  // The sysfs entry is named by major:minor; device 8:1, for example, gives "/sys/dev/block/8:1".
  const std::string device = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                             std::to_string(minor(st.st_dev));
  // A partition has no queue of its own: its disk's queue is one level up.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    std::ifstream in(device + queue);
    char flag = 0;
    // A "0" means not rotational. The first readable file decides; if neither can be read, the
    // answer is false.
    if (in >> flag) return flag == '0';
  }
  return false;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  try {
    // Both paths go through GetFullPath first, so ".." is removed textually and "dir/sub/../one"
    // names "dir/one" even when "sub" is missing. stat then follows links.
    if (::stat(GetFullPath(a).c_str(), &first) != 0) return false;
    if (::stat(GetFullPath(b).c_str(), &second) != 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (S_ISDIR(first.st_mode) || S_ISDIR(second.st_mode)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

WinError ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  std::uint64_t size = 0;
  // A missing file, a folder and a file of 4 GiB or more all give 30, not a code of their own.
  if (!file.valid() || !file.GetSize(&size) || size >= (std::uint64_t{1} << 32)) {
    return kErrorReadFault;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (!file.Read(data.data(), data.size(), &got)) return GetLastError();
  // Trimmed to what was actually read, in case the file shrank after its size was taken.
  data.resize(got);
  *bytes = std::move(data);
  return kErrorSuccess;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uint64_t limit) {
  FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  if (!file.valid()) throw std::runtime_error("ファイルを開けませんでした");
  std::vector<std::uint8_t> bytes;
  // A whole read does not rely on the size. It reads until a piece comes back short.
  if (limit == kReadWholeFile) {
    std::uint8_t chunk[kCopyChunk];
    for (;;) {
      std::size_t got = 0;
      if (!file.Read(chunk, sizeof chunk, &got)) {
        throw std::runtime_error("ファイルを読み取れませんでした");
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
      // Read stops early only at the end of the file, so a short piece ends the loop. 200000 bytes
      // take three full pieces and then 3392. A file of exactly 65536 bytes needs one more Read,
      // which returns 0.
      if (got < sizeof chunk) return bytes;
    }
  }
  std::uint64_t size = 0;
  if (!file.GetSize(&size)) throw std::runtime_error("ファイルを読み取れませんでした");
  // "0123456789" with a limit of 4 asks for 4 bytes. A limit above the size asks only for the
  // size.
  bytes.resize(static_cast<std::size_t>(std::min(size, limit)));
  std::size_t got = 0;
  // Zero bytes throws the read message; this happens for an empty file or a limit of 0.
  if (!file.Read(bytes.data(), bytes.size(), &got) || got == 0) {
    throw std::runtime_error("ファイルを読み取れませんでした");
  }
  bytes.resize(got);
  return bytes;
}

WinError WipeOpenFile(FileHandle& file) {
  std::uint64_t size = 0;
  if (!file.GetSize(&size)) return GetLastError();
  // The () zero-fills the piece. nothrow turns a failed allocation into kErrorOutOfMemory instead
  // of an exception.
  std::unique_ptr<char[]> zeros(new (std::nothrow) char[kCopyChunk]());
  if (!zeros) return kErrorOutOfMemory;
  // The caller's handle may sit anywhere in the file, so overwriting always starts at offset 0.
  if (::lseek(file.fd(), 0, SEEK_SET) != 0) {
    FailWithErrno();
    return GetLastError();
  }
  for (std::uint64_t left = size; left > 0;) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyChunk));
    if (!file.Write(zeros.get(), piece)) return GetLastError();
    left -= piece;
  }
  // fsync makes the zeros reach the disk before the caller goes on to delete the file.
  if (!file.Sync()) return GetLastError();
  return kErrorSuccess;
}

// A link at the name is not followed: the file it points at was never the
// caller's copy.
WinError WipeAndDeleteFile(const std::string& path) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return GetLastError();
  // O_NOFOLLOW makes a link as the last component fail with ELOOP, which becomes 5. O_RDWR makes a
  // read-only file fail here, before any byte is written.
  FileHandle file(::open(plain.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    SetLastError(errno == ELOOP ? kErrorAccessDenied : FileCreationError(errno, plain));
    return GetLastError();
  }
  struct stat st;
  // Only regular files are wiped. A FIFO, device or other special file is refused with 5.
  if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorAccessDenied;
  if (const WinError status = WipeOpenFile(file); status != kErrorSuccess) return status;
  // A deferred write error surfaces at close. In that case the name is kept.
  if (!file.Close()) return GetLastError();
  ::unlink(plain.c_str());
  return kErrorSuccess;
}

}  // namespace quorvane
