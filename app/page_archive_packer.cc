#include "app/page_archive_packer.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/startup_script_check.h"
#include "common/case_fold.h"
#include "common/zip_traditional_cipher.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 16;
constexpr int kMemLevel = 8;  // zlib's default
constexpr std::uint32_t kZip64Size = 0xFFFFFFFFu;
constexpr unsigned long kEncryptedFlag = 1;
constexpr unsigned long kUtf8NameFlag = 1 << 11;
// Made on Unix, ZIP 2.0: unzip then takes names as they are rather than in
// a DOS code page, and the mode below as the file's.
constexpr int kMadeByUnix = (3 << 8) | 20;
constexpr unsigned long kRegularFileMode = 0100644;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Member {
  fs::path path;
  std::string name;
};

// Every regular file below `folder` (links to files followed), by name.
bool ListMembers(const fs::path& folder, std::vector<Member>* members, std::string* error) {
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    *error = "not a folder: " + folder.string();
    return false;
  }
  fs::recursive_directory_iterator it(folder, code), end;
  for (; !code && it != end; it.increment(code)) {
    std::error_code kind;
    if (it->is_directory(kind)) continue;
    if (!it->is_regular_file(kind)) {
      *error = "not a regular file: " + it->path().string();
      return false;
    }
    members->push_back({it->path(), it->path().lexically_relative(folder).generic_string()});
  }
  if (code) {
    *error = "cannot list " + folder.string() + ": " + code.message();
    return false;
  }
  std::sort(members->begin(), members->end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  return true;
}

// The CRC and size of a file's content; false when it cannot be read.
bool Measure(const fs::path& path, std::uint32_t* crc, std::uint64_t* size) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  std::vector<std::uint8_t> buffer(kChunk);
  uLong running = crc32(0, nullptr, 0);
  *size = 0;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;) {
    running = crc32(running, buffer.data(), static_cast<uInt>(got));
    *size += got;
  }
  *crc = static_cast<std::uint32_t>(running);
  return !std::ferror(file.get());
}

tm_zip ModificationTime(const fs::path& path) {
  tm_zip zip_time{};
  zip_time.tm_year = 1980;  // the earliest time a ZIP entry can hold
  zip_time.tm_mday = 1;
  struct stat info {};
  std::tm local{};
  if (::stat(path.c_str(), &info) == 0 && ::localtime_r(&info.st_mtime, &local) != nullptr &&
      local.tm_year + 1900 >= 1980) {
    zip_time.tm_sec = static_cast<uInt>(local.tm_sec);
    zip_time.tm_min = static_cast<uInt>(local.tm_min);
    zip_time.tm_hour = static_cast<uInt>(local.tm_hour);
    zip_time.tm_mday = static_cast<uInt>(local.tm_mday);
    zip_time.tm_mon = static_cast<uInt>(local.tm_mon);
    zip_time.tm_year = static_cast<uInt>(local.tm_year + 1900);
  }
  return zip_time;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Enciphers and writes what the deflater hands over.
class CipheredSink {
 public:
  CipheredSink(zipFile zip, const char* password) : zip_(zip), cipher_(password) {}

  bool Write(std::uint8_t* data, std::size_t size) {
    if (size == 0) return true;
    cipher_.Encrypt(data, size);
    return zipWriteInFileInZip(zip_, data, static_cast<unsigned>(size)) == ZIP_OK;
  }

 private:
  zipFile zip_;
  TraditionalZipCipher cipher_;
};

// Deflates the file into the open raw entry, through `sink`; false when the
// file cannot be read, is not what `Measure` saw, or the write fails.
bool DeflateInto(const fs::path& path, CipheredSink& sink, std::uint32_t crc, std::uint64_t size) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  std::vector<std::uint8_t> in(kChunk), out(kChunk);
  uLong running = crc32(0, nullptr, 0);
  std::uint64_t total = 0;
  bool ok = true;
  for (int flush = Z_NO_FLUSH; ok && flush != Z_FINISH;) {
    const std::size_t got = std::fread(in.data(), 1, in.size(), file.get());
    if (std::ferror(file.get())) ok = false;
    flush = got < in.size() ? Z_FINISH : Z_NO_FLUSH;
    running = crc32(running, in.data(), static_cast<uInt>(got));
    total += got;
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(got);
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      if (deflate(&stream, flush) == Z_STREAM_ERROR) ok = false;
      ok = ok && sink.Write(out.data(), out.size() - stream.avail_out);
    } while (ok && stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return ok && static_cast<std::uint32_t>(running) == crc && total == size;
}

bool AddMember(zipFile zip, const Member& member, const char* password, std::string* error) {
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  if (!Measure(member.path, &crc, &size)) {
    *error = "cannot read " + member.path.string();
    return false;
  }
  zip_fileinfo info{};
  info.tmz_date = ModificationTime(member.path);
  info.external_fa = kRegularFileMode << 16;
  const unsigned long flags = kEncryptedFlag | (IsAscii(member.name) ? 0 : kUtf8NameFlag);
  // Raw: the data handed over is already deflated and enciphered here.
  if (zipOpenNewFileInZip4_64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, /*raw=*/1, -MAX_WBITS, kMemLevel,
                              Z_DEFAULT_STRATEGY, /*password=*/nullptr, 0, kMadeByUnix, flags,
                              size >= kZip64Size ? 1 : 0) != ZIP_OK) {
    *error = "cannot add " + member.name;
    return false;
  }
  CipheredSink sink(zip, password);
  // Random bytes, then the CRC's high byte that a reader checks the password
  // against.
  std::array<std::uint8_t, kZipEncryptionHeaderBytes> header{};
  const std::size_t random_bytes = header.size() - 1;
  bool written = ::getrandom(header.data(), random_bytes, 0) == static_cast<ssize_t>(random_bytes);
  header.back() = static_cast<std::uint8_t>(crc >> 24);
  written = written && sink.Write(header.data(), header.size()) &&
            DeflateInto(member.path, sink, crc, size);
  const bool closed = zipCloseFileInZipRaw64(zip, size, crc) == ZIP_OK;
  if (!written || !closed) {
    *error = "cannot pack " + member.path.string() + " (changed while packing, or a write failed)";
    return false;
  }
  return true;
}

// The program starts with startup.js at the top of the archive (member
// names match ignoring case); a page without it, or with one that does not
// parse, would show nothing at all. "" when the page may be packed.
std::string CheckStartup(const fs::path& folder, const std::vector<Member>& members) {
  for (const Member& member : members) {
    if (EqualsIgnoreCase(member.name, "startup.js")) return CheckStartupScript(member.path);
  }
  return "no startup.js in " + folder.string() + ": the program starts the page with it";
}

// A new file beside `archive`, with the mode a created file gets.
std::string CreateTemporaryBeside(const std::string& archive) {
  std::string name = archive + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return name;
}

}  // namespace

PackResult PackPageFolder(const std::string& folder, const std::string& archive,
                          const char* password) {
  PackResult result;
  if (password == nullptr || *password == '\0') {
    result.error = "no pass phrase";
    return result;
  }
  std::vector<Member> members;
  if (!ListMembers(folder, &members, &result.error)) return result;
  result.error = CheckStartup(folder, members);
  if (!result.error.empty()) return result;
  const std::string temporary = CreateTemporaryBeside(archive);
  if (temporary.empty()) {
    result.error = "cannot create a file beside " + archive;
    return result;
  }
  zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  if (!ok) result.error = "cannot write " + temporary;
  for (const Member& member : members) {
    if (!ok) break;
    ok = AddMember(zip, member, password, &result.error);
    if (ok) ++result.members;
  }
  if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK && ok) {
    ok = false;
    result.error = "cannot finish " + temporary;
  }
  if (ok && std::rename(temporary.c_str(), archive.c_str()) != 0) {
    ok = false;
    result.error = "cannot put the archive at " + archive;
  }
  if (!ok) std::remove(temporary.c_str());
  result.ok = ok;
  return result;
}

}  // namespace quorvane
