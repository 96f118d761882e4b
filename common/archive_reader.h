// Reading members of ZIP archives (traditional PKWARE encryption), such as
// the page's own resources packed beside the program, and the archive path
// form "archive?member" or "archive?member:password" that names them.
#ifndef VELMORA_COMMON_ARCHIVE_READER_H_
#define VELMORA_COMMON_ARCHIVE_READER_H_

#include <cstdint>
#include <string>

#include "common/win_error.h"

namespace quorvane {

// A text member larger than this is refused rather than read into memory.
inline constexpr std::uint64_t kMaxArchiveTextMemberBytes = 256u << 20;

// An archive path taken apart. The archive is everything before the first
// "?", the member runs to the first ":" after it, the password part (base64
// text of the password) follows that ":".
struct ArchivePath {
  std::string archive;
  std::string member;
  std::string password;  // base64 text; empty = no password
  bool has_password_part = false;  // a ":" followed the member
};

// False for an ordinary path (no "?"). A leading "\\?\" is removed first.
bool SplitArchivePath(const std::string& path, ArchivePath* parts);

// Reads one member as text. The member is found by name without regard to
// ASCII case and opened with the password part decoded once from base64 (an
// empty or undecodable part opens it without password). Text members with a
// byte-order mark are UTF-16 (either order) or UTF-8; without one, UTF-8 when
// the bytes are valid UTF-8 without NUL, else Shift-JIS. CR LF becomes LF.
// 0; 2 when the archive file cannot be opened; 30 for every other failure
// (not a ZIP, no such member, wrong password, CRC error, too large, UTF-32
// or UTF-7). `text` is changed only on success.
WinError ReadArchiveMemberText(const std::string& archive, const std::string& password_part,
                               const std::string& member, std::u16string* text);

// Extracts one member unchanged to `destination` (created or replaced; no
// folder is made). The destination is replaced only once the whole member
// was read and its CRC checked. An empty password opens without one.
bool CopyFromFileOrArchive(const std::string& archive, const std::string& password,
                           const std::string& member, const std::string& destination);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ARCHIVE_READER_H_
