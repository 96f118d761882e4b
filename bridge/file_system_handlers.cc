/*
 * Answers the page's file calls on Linux. Each handler reads its arguments from the AppCall, turns
 * paths from UTF-16 into UTF-8 through Path, and calls the shared file-system, Trash, archive and
 * icon helpers. It then wraps the outcome in a PageValue. Handlers in the Windows style answer a
 * numeric code through Code: 0 for success, a fixed WinError for their own checks, and
 * GetLastError after a helper fails. The others answer a bool, null, an object, or an empty
 * PageValue that the page sees as undefined. The helpers in the unnamed namespace keep no state
 * between calls.
 */
#include "bridge/file_system_handlers.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/archive_reader.h"
#include "common/disk_access_switch.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/icon_image.h"
#include "common/safe_save.h"
#include "common/text_conversion.h"
#include "common/trash.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

// MoveFileExW's flags that mean something here.
constexpr std::int32_t kMoveFileDelayUntilReboot = 0x4;
constexpr std::int32_t kMoveFileWriteThrough = 0x8;

// Paths are the page's texts, used unchanged (as UTF-8).
std::string Path(const AppCall& call, std::size_t i) { return WideToUtf8(call.String(i)); }

// The page receives the WinError's numeric value; kErrorSuccess reaches it as 0, as the tests
// expect.
PageValue Code(WinError code) { return PageValue::Int(static_cast<std::int32_t>(code)); }

// Whether the optional second argument asks to delete for good.
bool Permanently(const AppCall& call) { return call.form == 1 && call.Bool(1); }

// Lists one kind of entry: files when folders is false, folders when true. A missing trailing "/"
// is added, so "sub" and "sub/" list alike and an empty path lists "/".
PageValue ListFolder(const AppCall& call, bool folders) {
  std::string pattern = Path(call, 0);
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  std::vector<FindData> entries;
  // When the listing cannot start, as for a missing folder, the answer is null; an empty folder
  // gives an empty array.
  if (!FindFirstFileLongPath(pattern + "*.*", &entries)) return PageValue::Null();
  PageValue names = PageValue::NewArray();
  for (const FindData& entry : entries) {
    // The "." and ".." entries are dropped even when folders are listed.
    if (entry.is_directory != folders || entry.name == "." || entry.name == "..") continue;
    names.Append(PageValue::StringUtf8(entry.name));
  }
  return names;
}

// The data of a file written by the write-through flag reaches the disk, and
// so does its name in the folder.
void SyncMovedFile(const std::string& path) {
  // Failures to open the file or its folder are ignored, because the move has already succeeded by
  // then.
  FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  if (file.valid()) file.Sync();
  const auto slash = path.find_last_of('/');
  // The parent folder of the path: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt"
  // gives ".".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  // Syncing the folder is what makes the moved name durable; syncing the file covers only its
  // data.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Breaks a timestamp into UTC fields, shifting gmtime_r's zero-based month and years since 1900.
// Nanoseconds are cut to whole milliseconds, so 250000000 ns gives milliSecond 250. The answer is
// null when the seconds cannot be converted.
PageValue TimeObject(const struct statx_timestamp& stamp) {
  struct tm utc = {};
  const time_t seconds = static_cast<time_t>(stamp.tv_sec);
  if (::gmtime_r(&seconds, &utc) == nullptr) return PageValue::Null();
  return PageValue::NewObject({
      {"year", PageValue::Int(utc.tm_year + 1900)},
      {"month", PageValue::Int(utc.tm_mon + 1)},
      {"day", PageValue::Int(utc.tm_mday)},
      {"hour", PageValue::Int(utc.tm_hour)},
      {"minute", PageValue::Int(utc.tm_min)},
      {"second", PageValue::Int(utc.tm_sec)},
      {"milliSecond", PageValue::Int(static_cast<std::int32_t>(stamp.tv_nsec / 1000000))},
  });
}

bool Earlier(const struct statx_timestamp& a, const struct statx_timestamp& b) {
  // Seconds decide first; nanoseconds only break a tie.
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The nearest ancestor of `path` (itself included) that exists; "" for none.
bool NearestExistingDevice(std::string path, dev_t* device) {
  if (path.empty()) return false;
  // Each failed stat climbs one level. "/a/b/c" tries "/a/b", then "/a", then "/", and a relative
  // "x" tries ".". A failure at "/" answers false; a success writes that ancestor's device.
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      *device = st.st_dev;
      return true;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      path = ".";
    } else if (slash == 0) {
      if (path == "/") return false;
      path = "/";
    } else {
      path.resize(slash);
    }
  }
}

// Accepts ASCII letters, digits, '+', '-' and '.'; any other character, a space included, fails.
bool IsSchemeCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'+' || c == u'-' || c == u'.';
}

}  // namespace

// The folder and every missing folder on the way to it.
PageValue CreateFolderHandler(AppCall& call) {
  // CreateParentFolders makes the folders above a file path elsewhere, so the trailing "/" makes
  // the named folder itself one of them. An existing folder still answers 0.
  return Code(CreateParentFolders(Path(call, 0) + "/") ? kErrorSuccess : kErrorCannotMake);
}

PageValue CreateFolderWithLongNameHandler(AppCall& call) {
  const std::string path = Path(call, 0);
  std::string error;
  // An empty path is refused before any call. The tests show an existing folder answering true.
  // The error text is not passed on.
  return PageValue::Bool(!path.empty() && CreateDirectoriesLongPath(path, false, &error));
}

// The copy keeps the source's access and write times; a birth time cannot be
// set here.
PageValue CopyFileHandler(AppCall& call) {
  const std::string target = Path(call, 1);
  // Folders on the way to the target are made before the copy and stay even if the copy then
  // fails. If they cannot be made, the answer is kErrorCannotMake and nothing is copied.
  if (!CreateParentFolders(target)) return Code(kErrorCannotMake);
  // The third argument goes to the helper unchanged; the tests show true refusing to replace an
  // existing target.
  if (!CopyFileLongPath(Path(call, 0), target, call.Bool(2))) return Code(GetLastError());
  return Code(kErrorSuccess);
}

PageValue CopyFromFileOrArchiveHandler(AppCall& call) {
  // Arguments: 0 archive, 1 member, 2 password, 3 plain source file, 4 target, 5 whether to copy
  // the plain file instead.
  const std::string target = Path(call, 4);
  if (!CreateParentFolders(target)) return Code(kErrorCannotMake);
  if (call.Bool(5)) {
    // The plain copy never replaces an existing target.
    if (!CopyFileLongPath(Path(call, 3), target, true)) return Code(GetLastError());
    return Code(kErrorSuccess);
  }
  // The helper takes archive, password and then member, so arguments 2 and 1 are swapped here. Any
  // failure becomes kErrorWriteFault rather than a system code.
  const bool copied = CopyFromFileOrArchive(Path(call, 0), Path(call, 2), Path(call, 1), target);
  return Code(copied ? kErrorSuccess : kErrorWriteFault);
}

PageValue MoveFileHandler(AppCall& call) {
  // The helper's result is dropped and the page gets undefined. The tests show a cross-file-system
  // move succeeding while an existing target is left unreplaced.
  MoveFileLongPath(Path(call, 0), Path(call, 1), kMoveFileCopyAllowed);
  return {};
}

// A move at the next start (4) has no counterpart: refused, nothing moved.
PageValue MoveFileExHandler(AppCall& call) {
  const std::int32_t flags = call.Int(2);
  // The check runs before any folder is made, so a refused call changes nothing on disk.
  if (flags & kMoveFileDelayUntilReboot) return Code(kErrorInvalidParameter);
  const std::string target = Path(call, 1);
  if (!CreateParentFolders(target)) return Code(kErrorCannotMake);
  const std::uint32_t move_flags =
      static_cast<std::uint32_t>(flags) & (kMoveFileReplaceExisting | kMoveFileCopyAllowed);
  if (!MoveFileLongPath(Path(call, 0), target, move_flags)) return Code(GetLastError());
  // Runs only after a successful move, on the target with its long-path prefix stripped so open
  // and fsync get a plain path.
  if (flags & kMoveFileWriteThrough) SyncMovedFile(StripLongPathPrefix(target));
  return Code(kErrorSuccess);
}

PageValue DeleteFileHandler(AppCall& call) {
  const std::string path = Path(call, 0);
  if (Permanently(call)) {
    DeleteFileLongPath(path);
  } else {
    RecycleLongPath(path);
  }
  return {};
}

PageValue DeleteFolderIfEmptyHandler(AppCall& call) {
  const std::string path = Path(call, 0);
  // Stops when FileExists reports the path, which the tests show keeping a plain file. The tests
  // also show a full folder surviving the permanent branch, while the Trash branch moves it whole.
  if (FileExists(path)) return {};
  if (Permanently(call)) {
    RemoveDirectoryLongPath(path);
  } else {
    RecycleLongPath(path);
  }
  return {};
}

// The result is the copy's success; the fourth argument plays no part.
PageValue RecycleFileHandler(AppCall& call) {
  // Only the item's path and name are filled; argument 2 is the folder that receives the copy.
  RecycleBinItem item;
  item.recycleFilePath = call.String(0);
  item.itemName = call.String(1);
  return PageValue::Bool(RecycleFile(item, call.String(2)));
}

PageValue DeleteRecycleFileHandler(AppCall& call) {
  RecycleBinItem item;
  item.recycleFilePath = call.String(0);
  // Only the first argument is read.
  return PageValue::Bool(DeleteRecycleFile(item));
}

PageValue EnumFileNameHandler(AppCall& call) { return ListFolder(call, false); }
PageValue EnumFolderNameHandler(AppCall& call) { return ListFolder(call, true); }

PageValue GetFileNameByFilePathHandler(AppCall& call) {
  // Works on the UTF-16 text directly. The tests show both slash and backslash separating names,
  // and a trailing separator giving "".
  return PageValue::String(FileNameFromPath(std::u16string_view(call.String(0))));
}

PageValue GetFileSizeHandler(AppCall& call) {
  FileHandle file =
      CreateFileLongPath(Path(call, 0), kGenericRead, CreationDisposition::kOpenExisting);
  std::uint64_t size = 0;
  // The answer is null when the file cannot be opened or sized, which the tests show for a folder.
  if (!file.valid() || !file.GetSize(&size)) return PageValue::Null();
  // The 64-bit size is split into 32-bit halves read as signed. For example, 3000000000 gives low
  // -1294967296 and high 0, and (5 << 32) + 7 gives low 7 and high 5.
  return PageValue::NewObject({
      {"low", PageValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(size)))},
      {"high", PageValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(size >> 32)))},
  });
}

// Times in UTC. Where the file system keeps no birth time, the earliest of
// the other three stands in for it.
PageValue GetFileTimeStampHandler(AppCall& call) {
  FileHandle file =
      CreateFileLongPath(Path(call, 0), kGenericRead, CreationDisposition::kOpenExisting);
  // A failure answers an empty value, which the page sees as undefined rather than null.
  if (!file.valid()) return {};
  struct statx info = {};
  // With an empty path and AT_EMPTY_PATH, statx reads the descriptor that was opened. The birth
  // time counts only when stx_mask reports STATX_BTIME.
  if (::statx(file.fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return {};
  struct statx_timestamp birth = info.stx_btime;
  if (!(info.stx_mask & STATX_BTIME)) {
    birth = info.stx_atime;
    if (Earlier(info.stx_mtime, birth)) birth = info.stx_mtime;
    // A time replaces the current pick only if it is strictly earlier, so on a tie the access time
    // stays.
    if (Earlier(info.stx_ctime, birth)) birth = info.stx_ctime;
  }
  return PageValue::NewObject({
      {"create", TimeObject(birth)},
      {"lastAccess", TimeObject(info.stx_atime)},
      {"write", TimeObject(info.stx_mtime)},
  });
}

// $HOME, else the password database; without a trailing "/".
PageValue GetUserFolderHandler(AppCall&) {
  std::string home;
  if (const char* variable = ::getenv("HOME"); variable != nullptr && *variable != '\0') {
    home = variable;
  } else {
    // getpwuid_r keeps the entry's strings in this buffer; an entry that does not fit makes the
    // call fail, which answers null.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
      return PageValue::Null();
    }
    home = found->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return PageValue::StringUtf8(home);
}

PageValue IsDirectoryHandler(AppCall& call) {
  return PageValue::Bool(PathIsDirectoryLongPath(Path(call, 0)));
}
PageValue IsFileExistHandler(AppCall& call) {
  return PageValue::Bool(PathFileExistsLongPath(Path(call, 0)));
}
PageValue IsPathOnSSDHandler(AppCall& call) { return PageValue::Bool(IsPathOnSsd(Path(call, 0))); }

// Linux's counterpart of "the same root": the two paths' nearest existing
// ancestors lie on one file system.
PageValue IsSameDirectoryHandler(AppCall& call) {
  std::string a;
  std::string b;
  dev_t first = 0;
  dev_t second = 0;
  // Both paths are converted, each is climbed to its nearest existing ancestor, and the two device
  // numbers are compared. Any failed step answers false, which the tests show for an empty path. A
  // path not made yet under the same folder still matches.
  return PageValue::Bool(ToSystemPath(Path(call, 0), &a) && ToSystemPath(Path(call, 1), &b) &&
                         NearestExistingDevice(a, &first) && NearestExistingDevice(b, &second) &&
                         first == second);
}

PageValue IsSameFileHandler(AppCall& call) {
  return PageValue::Bool(IsSameFile(Path(call, 0), Path(call, 1)));
}

// A scheme of two or more letters, digits, "+", "-" or "." before a ":".
PageValue IsURLHandler(AppCall& call) {
  // The long-path prefix is stripped first so that a prefixed local path is not taken for a
  // scheme.
  const std::u16string text = StripLongPathPrefix(std::u16string_view(call.String(0)));
  const auto colon = text.find(u':');
  // A colon at index 0 or 1 fails, so a drive path such as "C:" followed by a backslash is no URL.
  // Only the text before the first colon is checked, and it may start with a digit.
  if (colon == std::u16string::npos || colon < 2) return PageValue::Bool(false);
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeCharacter(text[i])) return PageValue::Bool(false);
  }
  return PageValue::Bool(true);
}

PageValue SetMultiSccessDiskHandler(AppCall& call) {
  // The tests show a non-bool argument leaving the switch unchanged.
  SetMultiAccessDisk(call.Bool(0));
  return {};
}

PageValue LoadIconHandler(AppCall& call) {
  // The tests show the file's bytes coming back as a data URL, and a missing file giving the
  // prefix with no data.
  return PageValue::StringUtf8(LoadIconAsDataUrl(Path(call, 0)));
}

}  // namespace quorvane
