#include "common/safe_save.h"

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

// The UTF-8 file content: the mark, then the text up to its first NUL.
std::string Utf8FileContent(const std::u16string& text) {
  const std::u16string_view until_nul(text.c_str());
  return kUtf8Bom + WideToUtf8(until_nul);
}

// Writes the content over the existing file in place; the caller holds a
// backup. 0, the open's code, or 29.
WinError WriteInPlace(const std::string& path, const std::string& content) {
  FileHandle file = CreateFileLongPath(path, kGenericWrite, CreationDisposition::kCreateAlways);
  if (!file.valid()) return GetLastError();
  if (!file.Write(content.data(), content.size()) || !file.Sync() || !file.Close()) {
    return kErrorWriteFault;
  }
  return kErrorSuccess;
}

// 0, the open's code, or 29.
WinError WriteReplacing(const std::string& path, const std::string& content) {
  AtomicFileWriter writer;
  if (!writer.Open(path)) return GetLastError();
  if (!writer.Write(content.data(), content.size()) || !writer.Commit()) return kErrorWriteFault;
  return kErrorSuccess;
}

}  // namespace

bool CreateParentFolders(const std::string& path) {
  const std::string plain = StripLongPathPrefix(path);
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
  std::string content;
  try {
    content = Utf8FileContent(text);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  if (!CreateParentFolders(path)) return kErrorCannotMake;
  if (!use_backup || !PathFileExistsLongPath(path)) return WriteReplacing(path, content);

  const std::string backup = path + BackupSuffix();
  if (!CopyFileLongPath(path, backup, false)) {
    const WinError error = GetLastError();
    WipeAndDeleteFile(backup);
    return error;
  }
  const WinError status = WriteInPlace(path, content);
  if (status != kErrorSuccess) CopyFileLongPath(backup, path, false);
  WipeAndDeleteFile(backup);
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
