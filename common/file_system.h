// File-system wrappers with the results the page expects from a Windows host.
//
// Paths are UTF-8. A leading "\\?\" is removed and the call made once on the
// plain path; a path holding NUL is refused before anything is touched.
// Every failing wrapper leaves its Windows error code in the thread's last
// error (common/win_error.h).
#ifndef VELMORA_COMMON_FILE_SYSTEM_H_
#define VELMORA_COMMON_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/win_error.h"

namespace quorvane {

// Access rights and creation dispositions with the Windows numbers.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;

enum class CreationDisposition {
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};

// Flags of MoveFileLongPath.
inline constexpr std::uint32_t kMoveFileReplaceExisting = 0x1;
inline constexpr std::uint32_t kMoveFileCopyAllowed = 0x2;

// "Read everything" for the functions that take a read limit.
inline constexpr std::uint64_t kReadWholeFile = ~std::uint64_t{0};

// The path the system is called with: `path` without a leading "\\?\".
// False, with 123 (ERROR_INVALID_NAME), for a path holding NUL: the system
// reads a path only up to its first NUL and would reach another file. Every
// wrapper below, and every other opener of a caller's path, goes through it.
bool ToSystemPath(std::string_view path, std::string* plain);

// An open file; closed when destroyed. Windows share modes have no POSIX
// counterpart and are not emulated.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Reads until `size` bytes or the end of the file; `*read` gets the count.
  bool Read(void* buffer, std::size_t size, std::size_t* read);
  // Writes all bytes or fails.
  bool Write(const void* data, std::size_t size);
  bool GetSize(std::uint64_t* size);
  bool Sync();
  // Closes now; false (with the last error) when the close reports an error.
  bool Close();
  // Gives up ownership of the descriptor without closing it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// CreateFileW: an invalid handle on failure. A folder cannot be opened (5).
FileHandle CreateFileLongPath(const std::string& path, std::uint32_t access,
                              CreationDisposition disposition);

// Copies what `from` holds after its current offset to `to`; false (errno
// tells why) when a read or write fails.
bool CopyOpenFile(int from, int to);

// CopyFileW: copies content, permission bits and modification time. With
// fail_if_exists an existing destination fails with 80.
bool CopyFileLongPath(const std::string& source, const std::string& destination,
                      bool fail_if_exists);
bool CreateDirectoryLongPath(const std::string& path);
// True for existing files and folders alike.
bool PathFileExistsLongPath(const std::string& path);
bool PathIsDirectoryLongPath(const std::string& path);
// True only for an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool DeleteFileLongPath(const std::string& path);
// Removes an empty folder only.
bool RemoveDirectoryLongPath(const std::string& path);
// MoveFileExW: without kMoveFileReplaceExisting an existing destination
// fails (183); with kMoveFileCopyAllowed a move across file systems copies
// the file and deletes the source.
bool MoveFileLongPath(const std::string& source, const std::string& destination,
                      std::uint32_t flags);

struct FindData {
  std::string name;  // without the folder
  bool is_directory = false;
  std::uint64_t size = 0;
};

// FindFirstFileExW with its FindNextFileW loop: the entries of the folder
// part of `pattern` whose names match its last component by Windows wildcard
// rules ("*.*" is everything). Sorted by name, since Linux lists a folder in
// no particular order. False (and the last error) when the folder cannot be
// listed or nothing matches (2).
bool FindFirstFileLongPath(const std::string& pattern, std::vector<FindData>* entries);

// Creates the folder and its missing parents (with parent_only, those of
// the path's parent). False with a reason in `error_text` when that fails.
bool CreateDirectoriesLongPath(const std::string& path, bool parent_only,
                               std::string* error_text);

// Every regular file below `root` (symbolic links to files included; linked
// folders not entered), sorted by path component by component. Empty when
// the root is not a folder; throws std::filesystem::filesystem_error when a
// folder cannot be read on the way.
std::vector<std::string> ListFilesRecursive(const std::string& root);

// The absolute, lexically normal form of the path; throws
// std::runtime_error("GetFullPathName failed") for an empty path.
std::string GetFullPath(const std::string& path);

// The file's size (links followed); 0 when it cannot be examined.
std::uint64_t GetFileSizeByPath(const std::string& path);

// There are no 8.3 names here: the path itself.
std::string GetShortPath(const std::string& path);

// True when the block device holding the path is not rotational.
bool IsPathOnSsd(const std::string& path);

// True when both paths name one file (device and inode); folders never match.
bool IsSameFile(const std::string& a, const std::string& b);

// The whole file; 30 when it cannot be opened or is 4 GiB or more, else the
// read's error code.
WinError ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

// At most `limit` bytes from the start (kReadWholeFile for all). Throws
// std::runtime_error("ファイルを開けませんでした") when the file cannot be
// opened and "ファイルを読み取れませんでした" when a limited read gets
// nothing (an empty file, a limit of 0).
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, std::uint64_t limit);

// Overwrites the open file's whole content with zeros and flushes it.
WinError WipeOpenFile(FileHandle& file);

// Overwrites the whole file with zeros, then deletes it. A symbolic link at
// the path is refused (5), its target untouched. The file stays when
// the overwrite fails; the code is that of the failing call.
WinError WipeAndDeleteFile(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_FILE_SYSTEM_H_
