// Saves that never lose the old file: the page's documents, settings and
// images.
#ifndef VELMORA_COMMON_SAFE_SAVE_H_
#define VELMORA_COMMON_SAFE_SAVE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/win_error.h"

namespace quorvane {

// The suffix of the copy a text save keeps while it writes.
// ".backup", kept in its stored form.
std::string BackupSuffix();

// Writes EF BB BF and the text (up to its first NUL) as UTF-8, creating
// missing parent folders (82 when one cannot be made).
//
// With use_backup and an existing file, the file is first copied to
// path + ".backup" and written in place; when the open or a write fails the
// copy is put back, and the copy is always overwritten with zeros and
// deleted. Otherwise the text goes to a temporary file that replaces the
// target only when complete. 0, 14 (no memory), 29 (write failed), 82, or the
// code of the failing open or copy.
WinError SaveTextWithBackup(const std::string& path, const std::u16string& text,
                            bool use_backup);

// The same for a text already in UTF-8 (taken as it is: the caller makes it
// valid).
WinError SaveUtf8TextWithBackup(const std::string& path, std::string_view utf8, bool use_backup);

// Replaces the file with the bytes through a temporary file, creating the
// missing parent folders when the folder is missing (82 when one cannot be
// made, 110 when the file still cannot be created). 29 when a write fails;
// other open failures return their code.
WinError SaveBytesWithBackup(const std::string& path, const std::vector<std::uint8_t>& bytes);

// 29 when the text is not valid base64 (no file is touched), else
// SaveBytesWithBackup of the decoded bytes.
WinError SaveBase64Image(const std::string& path, const std::string& base64);

// Creates the folders on the way to `path` (not the last component); false
// with the failing call's last error when one cannot be made.
bool CreateParentFolders(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_SAFE_SAVE_H_
