/*
 * Reads a file, detects its encoding and decodes it to UTF-16. A status-returning wrapper joins CR
 * LF into LF, and a front end sends archive paths to the archive reader instead.
 */
#include "common/text_file_loader.h"

#include <exception>

#include "common/archive_passphrase.h"
#include "common/archive_reader.h"
#include "common/file_system.h"
#include "common/secure_wipe.h"
#include "common/string_util.h"
#include "common/text_encoding.h"

namespace quorvane {

std::u16string ReadAndDecodeTextFile(const std::string& path, std::uint64_t limit) {
  ByteSample bytes = ReadFileBytes(path, limit);
  TextEncoding code = DetectTextEncoding(bytes);
  if (code == kEncodingUnknown) code = kEncodingAnsi;
  return DecodeTextBytes(bytes, code, limit);
}

WinError LoadTextFile(const std::string& path, std::u16string* text, std::uint64_t limit) {
  try {
    std::u16string loaded = ReadAndDecodeTextFile(path, limit);
    // Only CR LF pairs are joined; a lone CR stays.
    ReplaceAllW(loaded, u"\r\n", u"\n");
    *text = std::move(loaded);
    return kErrorSuccess;
  } catch (const std::exception&) {
    // Any std::exception becomes this status; *text is assigned only after every step that can
    // throw, so it keeps its old value.
    return kErrorReadFault;
  }
}

WinError LoadTextFromFileOrArchive(const std::string& path, std::u16string* text) {
  ArchivePath parts;
  if (!SplitArchivePath(path, &parts)) return LoadTextFile(path, text, kReadWholeFile);
  if (parts.has_password_part && parts.password.empty()) {
    // An empty password after the separator is replaced by GetGlobalCipherText.
    parts.password = GetGlobalCipherText();
  }
  const WinError status = ReadArchiveMemberText(parts.archive, parts.password, parts.member, text);
  // The password is wiped after the member is read, whatever the status.
  SecureWipe(parts.password);
  return status;
}

}  // namespace quorvane
