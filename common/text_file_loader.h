// Loading a whole text file, or a text member of an archive, as UTF-16 with
// its encoding detected from its bytes.
#ifndef VELMORA_COMMON_TEXT_FILE_LOADER_H_
#define VELMORA_COMMON_TEXT_FILE_LOADER_H_

#include <cstdint>
#include <string>

#include "common/win_error.h"

namespace quorvane {

// Reads at most `limit` bytes (kReadWholeFile for all), detects the encoding
// (unknown is read as Shift-JIS) and decodes. Throws the texts of
// ReadFileBytes and DecodeTextBytes.
std::u16string ReadAndDecodeTextFile(const std::string& path, std::uint64_t limit);

// ReadAndDecodeTextFile with CR LF turned into LF: 0, or 30 with `text`
// unchanged when the file cannot be read or decoded.
WinError LoadTextFile(const std::string& path, std::u16string* text, std::uint64_t limit);

// An ordinary path is read with LoadTextFile; an archive path
// ("archive?member", "archive?member:password") with ReadArchiveMemberText,
// where an empty password after ":" stands for the built-in pass phrase.
// 0, 2 (archive missing) or 30.
WinError LoadTextFromFileOrArchive(const std::string& path, std::u16string* text);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TEXT_FILE_LOADER_H_
