#include "common/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

#include "common/atomic_file_writer.h"
#include "common/base64.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kBackupSuffixStored(".backup");

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Writes the mark and then the text, rather than the two joined, which
// would copy the whole text once more. `Out` is a FileHandle or an
// AtomicFileWriter.
template <typename Out>
bool WriteMarkAndText(Out& out, std::string_view text) {
  return out.Write(kUtf8Bom, sizeof kUtf8Bom - 1) && out.Write(text.data(), text.size());
}

// Writes the text over the existing file in place; the caller holds a
// backup. 0, the open's code, or 29.
WinError WriteInPlace(const std::string& path, std::string_view text) {
  FileHandle file = CreateFileLongPath(path, kGenericWrite, CreationDisposition::kCreateAlways);
  if (!file.valid()) return GetLastError();
  if (!WriteMarkAndText(file, text) || !file.Sync() || !file.Close()) return kErrorWriteFault;
  return kErrorSuccess;
}

// 0, the open's code, or 29.
WinError WriteReplacing(const std::string& path, std::string_view text) {
  AtomicFileWriter writer;
  if (!writer.Open(path)) return GetLastError();
  if (!WriteMarkAndText(writer, text) || !writer.Commit()) return kErrorWriteFault;
  return kErrorSuccess;
}

// The copy a text save keeps at path + ".backup" while it writes in place.
// It is made under a fresh name (O_EXCL: never through a link) and renamed
// to the backup name, which replaces whatever entry held that name and never
// what a link there points at. The copy stays open, so putting it back and
// wiping it reach this copy alone.
class BackupCopy {
 public:
  // Copies the file at `path` (a system path); false with the last error.
  bool Make(const std::string& path) {
    name_ = path + BackupSuffix();
    FileHandle source = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
    if (!source.valid()) return false;
    struct stat st;
    if (::fstat(source.fd(), &st) != 0) return Failed(errno);
    std::string temporary = name_ + ".XXXXXX";
    file_ = FileHandle(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file_.valid()) return Failed(errno);
    const bool copied = CopyOpenFile(source.fd(), file_.fd()) &&
                        ::fchmod(file_.fd(), st.st_mode & 07777) == 0 && file_.Sync() &&
                        ::rename(temporary.c_str(), name_.c_str()) == 0;
    if (!copied) {
      const int error = errno;
      ::unlink(temporary.c_str());
      file_ = FileHandle();
      return Failed(error);
    }
    return true;
  }

  // Puts the copy's content back over `path`.
  void RestoreTo(const std::string& path) {
    AtomicFileWriter writer;
    if (::lseek(file_.fd(), 0, SEEK_SET) == 0 && writer.Open(path) &&
        CopyOpenFile(file_.fd(), writer.fd())) {
      writer.Commit();
    }
  }

  // Overwrites the copy with zeros and removes its name while the name is
  // still the copy's.
  void WipeAndRemove() {
    if (!file_.valid()) return;
    WipeOpenFile(file_);
    struct stat held;
    struct stat named;
    if (::fstat(file_.fd(), &held) == 0 && ::lstat(name_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlink(name_.c_str());
    }
    file_.Close();
  }

 private:
  static bool Failed(int error) {
    SetLastErrorFromErrno(error);
    return false;
  }

  std::string name_;
  FileHandle file_;
};

}  // namespace

bool CreateParentFolders(const std::string& path) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return false;
  for (auto slash = plain.find('/'); slash != std::string::npos;
       slash = plain.find('/', slash + 1)) {
    if (slash == 0) continue;  // the root
    const std::string folder = plain.substr(0, slash);
    if (!PathFileExistsLongPath(folder) && !CreateDirectoryLongPath(folder)) return false;
  }
  return true;
}

WinError SaveTextWithBackup(const std::string& path, const std::u16string& text,
                            bool use_backup) {
  std::string utf8;
  try {
    utf8 = WideToUtf8(std::u16string_view(text.c_str()));
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return SaveUtf8TextWithBackup(path, utf8, use_backup);
}

WinError SaveUtf8TextWithBackup(const std::string& path, std::string_view utf8, bool use_backup) {
  const std::string_view text = utf8.substr(0, utf8.find('\0'));
  if (!CreateParentFolders(path)) return kErrorCannotMake;
  if (!use_backup || !PathFileExistsLongPath(path)) return WriteReplacing(path, text);

  std::string plain;
  ToSystemPath(path, &plain);  // refused above already when it holds NUL
  BackupCopy backup;
  if (!backup.Make(plain)) return GetLastError();
  const WinError status = WriteInPlace(plain, text);
  if (status != kErrorSuccess) backup.RestoreTo(plain);
  backup.WipeAndRemove();
  return status;
}

WinError SaveBytesWithBackup(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  AtomicFileWriter writer;
  if (!writer.Open(path)) {
    if (GetLastError() != kErrorPathNotFound) return GetLastError();
    if (!CreateParentFolders(path)) return kErrorCannotMake;
    if (!writer.Open(path)) return kErrorOpenFailed;
  }
  if (!writer.Write(bytes.data(), bytes.size())) return kErrorWriteFault;
  if (!writer.Commit()) return GetLastError();
  return kErrorSuccess;
}

WinError SaveBase64Image(const std::string& path, const std::string& base64) {
  std::vector<std::uint8_t> bytes;
  if (!Base64Decode(base64, bytes)) return kErrorWriteFault;
  return SaveBytesWithBackup(path, bytes);
}

std::string BackupSuffix() { return DecodeLiteral(kBackupSuffixStored); }

}  // namespace quorvane
