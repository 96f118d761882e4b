#include "common/archive_reader.h"

#include <unzip.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/atomic_file_writer.h"
#include "common/base64.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/utf8_decoder.h"

namespace quorvane {
namespace {

constexpr unsigned kReadChunk = 1 << 16;

using MemberSink = std::function<bool(const char* data, std::size_t size)>;

// The password bytes: the base64 text decoded once, up to its first NUL.
class Password {
 public:
  explicit Password(const std::string& base64) {
    std::vector<std::uint8_t> bytes;
    if (!base64.empty() && Base64Decode(base64, bytes)) {
      for (std::uint8_t b : bytes) {
        if (b == 0) break;
        text_.push_back(static_cast<char>(b));
      }
    }
    if (!bytes.empty()) ::explicit_bzero(bytes.data(), bytes.size());
  }
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
  ~Password() { Clear(); }

  // Null for "no password", which reads unencrypted members.
  const char* get() const { return text_.empty() ? nullptr : text_.c_str(); }
  void Clear() {
    if (!text_.empty()) ::explicit_bzero(text_.data(), text_.size());
    text_.clear();
    text_.shrink_to_fit();
  }

 private:
  std::string text_;
};

struct ZipCloser {
  void operator()(unzFile zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// Streams one member into `sink`. 0, 2 (archive file missing or unreadable)
// or 30; a member whose declared size exceeds `cap`, whose data runs past
// its declared size or whose CRC does not match is a failure.
WinError ReadMember(const std::string& archive, const std::string& password_part,
                    const std::string& member, std::uint64_t cap, const MemberSink& sink) {
  const std::string plain = StripLongPathPrefix(archive);
  if (!CreateFileLongPath(plain, kGenericRead, CreationDisposition::kOpenExisting).valid()) {
    return kErrorFileNotFound;
  }
  Zip zip(unzOpen64(plain.c_str()));
  if (!zip) return kErrorReadFault;
  if (member.empty() || unzLocateFile(zip.get(), member.c_str(), 2) != UNZ_OK) {
    return kErrorReadFault;
  }
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > cap) {
    return kErrorReadFault;
  }
  {
    Password password(password_part);
    // Without a password minizip would inflate the cipher bytes; a password
    // given for a plain member is not needed.
    const bool encrypted = (info.flag & 1) != 0;
    if (encrypted && !password.get()) return kErrorReadFault;
    if (unzOpenCurrentFilePassword(zip.get(), encrypted ? password.get() : nullptr) != UNZ_OK) {
      return kErrorReadFault;
    }
  }
  std::unique_ptr<char[]> buffer(new char[kReadChunk]);
  std::uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const int got = unzReadCurrentFile(zip.get(), buffer.get(), kReadChunk);
    if (got == 0) break;
    if (got < 0) {
      ok = false;
      break;
    }
    total += static_cast<unsigned>(got);
    if (total > info.uncompressed_size || !sink(buffer.get(), static_cast<unsigned>(got))) {
      ok = false;
      break;
    }
  }
  const bool crc_ok = unzCloseCurrentFile(zip.get()) == UNZ_OK;
  if (!ok || !crc_ok || total != info.uncompressed_size) return kErrorReadFault;
  return kErrorSuccess;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::u16string Utf16UpToNul(std::string_view bytes, bool big_endian) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t unit = big_endian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// False for the encodings a member may not use (UTF-32, UTF-7).
bool DecodeMemberText(std::string_view bytes, std::u16string* text) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) return false;
  if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv)) {
    *text = Utf16UpToNul(bytes.substr(2), bytes[0] == '\xFE');
    return true;
  }
  if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) {
    *text = Utf8ToWide(UpToNul(bytes.substr(3)));
    return true;
  }
  if (bytes.size() >= 4 && StartsWith(bytes, "+/v"sv) &&
      std::string_view("89+/").find(bytes[3]) != std::string_view::npos) {
    return false;
  }
  const std::string_view text_bytes = UpToNul(bytes);
  const bool utf8 = text_bytes.size() == bytes.size() &&
                    IsStrictUtf8(reinterpret_cast<const std::uint8_t*>(text_bytes.data()),
                                 text_bytes.size());
  *text = utf8 ? Utf8ToWide(text_bytes) : CodePageToWide(text_bytes, kCodePageShiftJis);
  return true;
}

}  // namespace

bool SplitArchivePath(const std::string& path, ArchivePath* parts) {
  const std::string plain = StripLongPathPrefix(path);
  const auto question = plain.find('?');
  if (question == std::string::npos) return false;
  parts->archive = plain.substr(0, question);
  const std::string rest = plain.substr(question + 1);
  const auto colon = rest.find(':');
  parts->has_password_part = colon != std::string::npos;
  parts->member = rest.substr(0, colon);
  parts->password = parts->has_password_part ? rest.substr(colon + 1) : std::string();
  return true;
}

WinError ReadArchiveMemberText(const std::string& archive, const std::string& password_part,
                               const std::string& member, std::u16string* text) {
  std::string bytes;
  const WinError status = ReadMember(archive, password_part, member, kMaxArchiveTextMemberBytes,
                                     [&bytes](const char* data, std::size_t size) {
                                       bytes.append(data, size);
                                       return true;
                                     });
  if (status != kErrorSuccess) return status;
  std::u16string decoded;
  if (!DecodeMemberText(bytes, &decoded)) return kErrorReadFault;
  ReplaceAllW(decoded, u"\r\n", u"\n");
  *text = std::move(decoded);
  return kErrorSuccess;
}

bool CopyFromFileOrArchive(const std::string& archive, const std::string& password,
                           const std::string& member, const std::string& destination) {
  AtomicFileWriter writer;
  bool opened = false;
  // The destination is opened only once the member has opened, so that a
  // missing archive or member leaves no trace.
  const WinError status = ReadMember(archive, password, member, kReadWholeFile,
                                     [&](const char* data, std::size_t size) {
                                       if (!opened && !(opened = writer.Open(destination))) {
                                         return false;
                                       }
                                       return writer.Write(data, size);
                                     });
  if (status != kErrorSuccess) return false;
  if (!opened && !writer.Open(destination)) return false;  // an empty member
  return writer.Commit();
}

}  // namespace quorvane
