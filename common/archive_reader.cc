/*
 * Reads one member of a zip archive, which may use traditional zip encryption, and streams its
 * content to a callback. ReadMember opens the member in raw mode through minizip and checks the
 * password against the encryption header. It then decrypts each chunk itself and feeds it to
 * MemberDecoder, which inflates deflated data, stops at the declared size and checks size and CRC
 * in Finish. ReadArchiveMemberText gathers the bytes and decodes them by byte-order mark;
 * CopyFromFileOrArchive writes them through an AtomicFileWriter that commits only after every
 * check has passed.
 */
#include "common/archive_reader.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/atomic_file_writer.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/utf8_decoder.h"
#include "common/zip_traditional_cipher.h"

namespace quorvane {
namespace {

// This is the size of each raw read and of each inflate output buffer.
constexpr unsigned kReadChunk = 1 << 16;

using MemberSink = std::function<bool(const char* data, std::size_t size)>;

struct ZipCloser {
  void operator()(unzFile zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// Turns the member's raw bytes (decrypted) into its content: stored bytes
// pass through, deflated ones are inflated. Counts and checks what it emits.
class MemberDecoder {
 public:
  // Negative window bits make zlib read raw deflate with no header, the form zip stores; a failed
  // init leaves inflating_ false, so usable() is false.
  MemberDecoder(int method, std::uint64_t expected_size, const MemberSink& sink)
      : method_(method), expected_size_(expected_size), sink_(sink) {
    stream_ = {};
    inflating_ = method == Z_DEFLATED && inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  MemberDecoder(const MemberDecoder&) = delete;
  MemberDecoder& operator=(const MemberDecoder&) = delete;
  ~MemberDecoder() {
    if (inflating_) inflateEnd(&stream_);
  }

  bool usable() const { return method_ == 0 || inflating_; }

  // Loops until the input is used up or the stream ends, emitting each filled output buffer. Once
  // the stream has ended, only empty input is accepted, so trailing bytes fail.
  bool Feed(std::uint8_t* data, std::size_t size) {
    if (method_ == 0) return Emit(data, size);
    if (ended_) return size == 0;
    stream_.next_in = data;
    stream_.avail_in = static_cast<uInt>(size);
    std::uint8_t out[kReadChunk];
    while (stream_.avail_in > 0 && !ended_) {
      stream_.next_out = out;
      stream_.avail_out = sizeof out;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status != Z_OK) {
        return false;
      }
      if (!Emit(out, sizeof out - stream_.avail_out)) return false;
    }
    return true;
  }

  // Drains what the inflater still holds; true when the content is whole.
  bool Finish(std::uint32_t expected_crc) {
    // Calls inflate with Z_FINISH and no input until the stream ends. Z_BUF_ERROR only means no
    // progress was made, so a pass that neither ends nor produces output means the data was cut
    // short. Size and CRC are then checked for stored members too.
    if (method_ != 0) {
      std::uint8_t out[kReadChunk];
      while (!ended_) {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        stream_.next_out = out;
        stream_.avail_out = sizeof out;
        const int status = inflate(&stream_, Z_FINISH);
        if (status != Z_STREAM_END && status != Z_OK && status != Z_BUF_ERROR) return false;
        const std::size_t produced = sizeof out - stream_.avail_out;
        if (!Emit(out, produced)) return false;
        if (status == Z_STREAM_END)
          ended_ = true;
        else if (produced == 0)
          return false;  // the data ended early
      }
    }
    return total_ == expected_size_ && crc_ == expected_crc;
  }

 private:
  // Counts first, so a member longer than declared fails on the chunk that crosses the size, and
  // that chunk never reaches the sink; the CRC is chained from 0 over every byte emitted.
  bool Emit(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return true;
    total_ += size;
    if (total_ > expected_size_) return false;
    crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(size)));
    return sink_(reinterpret_cast<const char*>(data), size);
  }

  int method_;
  std::uint64_t expected_size_;
  // This is a reference, so the sink must outlive the decoder; ReadMember's scope ensures that.
  const MemberSink& sink_;
  z_stream stream_;
  bool inflating_ = false;
  bool ended_ = false;
  std::uint64_t total_ = 0;
  std::uint32_t crc_ = 0;
};

// Streams one member into `sink`. 0, 2 (archive file missing or unreadable)
// or 30; a member whose declared size exceeds `cap`, whose data runs past
// its declared size, that fails its password check or its CRC is a failure.
WinError ReadMember(const std::string& archive, const std::string& password_part,
                    const std::string& member, std::uint64_t cap, const MemberSink& sink) {
  std::string plain;
  // The file is first opened for reading on its own, so a missing or unreadable archive gives
  // file-not-found instead of a read fault.
  if (!ToSystemPath(archive, &plain) ||
      !CreateFileLongPath(plain, kGenericRead, CreationDisposition::kOpenExisting).valid()) {
    return kErrorFileNotFound;
  }
  Zip zip(unzOpen64(plain.c_str()));
  if (!zip) return kErrorReadFault;
  // A name holding NUL would find the member named by its part before it.
  if (member.empty() || member.find('\0') != std::string::npos ||
      unzLocateFile(zip.get(), member.c_str(), 2) != UNZ_OK) {
    return kErrorReadFault;
  }
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > cap) {
    return kErrorReadFault;
  }
  int method = 0;
  int level = 0;
  // Raw mode hands over the stored bytes undecrypted and uninflated; decryption and inflation are
  // done below.
  if (unzOpenCurrentFile2(zip.get(), &method, &level, /*raw=*/1) != UNZ_OK) {
    return kErrorReadFault;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadChunk]);
  const auto read_raw = [&](std::uint8_t* into, unsigned size) {
    return unzReadCurrentFile(zip.get(), into, size);
  };

  std::unique_ptr<TraditionalZipCipher> cipher;
  // Bit 0 of the flags marks an encrypted member.
  if (info.flag & 1) {
    ArchivePassword password(password_part);
    if (!password.get()) return kErrorReadFault;
    cipher = std::make_unique<TraditionalZipCipher>(password.get());
    std::uint8_t header[kZipEncryptionHeaderBytes];
    if (read_raw(header, sizeof header) != static_cast<int>(sizeof header)) {
      return kErrorReadFault;
    }
    // Decrypting the header also advances the cipher's running state, so the data that follows
    // must be decrypted after it, in order.
    cipher->Decrypt(header, sizeof header);
    // The last header byte repeats the CRC's high byte, or the time's when
    // the sizes follow the data: a wrong password fails here 255 times in 256.
    const std::uint8_t check = (info.flag & 8) ? static_cast<std::uint8_t>(info.dosDate >> 8)
                                               : static_cast<std::uint8_t>(info.crc >> 24);
    if (header[kZipEncryptionHeaderBytes - 1] != check) return kErrorReadFault;
  }
  MemberDecoder decoder(method, info.uncompressed_size, sink);
  if (!decoder.usable()) return kErrorReadFault;
  for (;;) {
    const int got = read_raw(buffer.get(), kReadChunk);
    if (got < 0) return kErrorReadFault;
    if (got == 0) break;
    if (cipher) cipher->Decrypt(buffer.get(), static_cast<unsigned>(got));
    if (!decoder.Feed(buffer.get(), static_cast<unsigned>(got))) return kErrorReadFault;
  }
  if (!decoder.Finish(static_cast<std::uint32_t>(info.crc))) return kErrorReadFault;
  return kErrorSuccess;
}

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// False for the encodings a member may not use (UTF-32, UTF-7).
bool DecodeMemberText(std::string_view bytes, std::u16string* text) {
  using namespace std::string_view_literals;
  // The UTF-32 marks are tested before the UTF-16 ones, since FF FE 00 00 begins with the UTF-16
  // little-endian mark.
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) return false;
  if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv)) {
    *text = Utf16FromBytes(bytes.substr(2), bytes[0] == '\xFE');
    if (const auto nul = text->find(u'\0'); nul != std::u16string::npos) text->resize(nul);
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
  // Without a mark, the bytes count as UTF-8 only if they hold no NUL and are strictly valid;
  // otherwise the part before the first NUL is read as Shift JIS, so 'ab\0cd' becomes 'ab'.
  const std::string_view text_bytes = UpToNul(bytes);
  const bool utf8 =
      text_bytes.size() == bytes.size() &&
      IsStrictUtf8(reinterpret_cast<const std::uint8_t*>(text_bytes.data()), text_bytes.size());
  *text = utf8 ? Utf8ToWide(text_bytes) : CodePageToWide(text_bytes, kCodePageShiftJis);
  return true;
}

}  // namespace

// Splits 'archive?member' or 'archive?member:password' at the first '?' and the first ':' after
// it, so a password may hold ':' but a member name may not. 'd.zip?a.txt:' has an empty password
// that still counts as present. Returns false without touching parts when there is no '?'.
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
  // Line ends become LF after decoding, so CR LF is caught in any encoding.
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
                                       // The first chunk opens the writer, and a failed open stops
                                       // the read.
                                       if (!opened && !(opened = writer.Open(destination))) {
                                         return false;
                                       }
                                       return writer.Write(data, size);
                                     });
  if (status != kErrorSuccess) return false;
  // An empty member never calls the sink, so the destination is opened here to leave an empty
  // file.
  if (!opened && !writer.Open(destination)) return false;  // an empty member
  return writer.Commit();
}

}  // namespace quorvane
