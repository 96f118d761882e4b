/*
 * Opens a file as a stdio stream and passes its lines, decoded one at a time, to a caller's
 * callback. ReadTextFileLines checks the code, opens the file, skips any mark and hands the stream
 * to one of two readers. UTF-8 and Shift-JIS go through getline and a code-page conversion. UTF-16
 * goes through a byte-pair loop, because splitting on the byte 0x0A would cut units in half.
 */
#include "common/text_line_reader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/file_system.h"

namespace quorvane {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForLines(const std::string& path) {
  FileHandle handle = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  if (!handle.valid()) return nullptr;
  // The handle keeps the descriptor until fdopen succeeds; only then is it released, and from
  // there FileCloser's fclose closes it.
  File file(::fdopen(handle.fd(), "rb"));
  if (file) static_cast<void>(handle.Release());
  return file;
}

// Stops early at end of file, so a file shorter than its mark reads as empty; the skipped bytes
// are not checked.
void SkipBytes(std::FILE* file, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::fgetc(file) == EOF) return;
  }
}

bool ReadNarrowLines(std::FILE* file, unsigned code_page, const LineCallback& callback) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  bool keep_going = true;
  ssize_t length;
  // getline grows one buffer as needed, which is freed once after the loop; its -1 return at end
  // of file ends the loop.
  while (keep_going && (length = ::getline(&buffer, &capacity, file)) > 0) {
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    // Only one CR before the LF is removed, so "a\r\r\n" keeps one CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line skips the conversion.
    keep_going = callback(line.empty() ? std::u16string() : CodePageToWide(line, code_page));
  }
  std::free(buffer);
  return true;
}

bool ReadUtf16Lines(std::FILE* file, bool big_endian, const LineCallback& callback) {
  std::u16string line;
  for (;;) {
    const int first = std::fgetc(file);
    const int second = first == EOF ? EOF : std::fgetc(file);
    if (second == EOF) break;  // an odd last byte is dropped
    // Example: bytes 61 00 give 0x0061 in little-endian order and 0x6100 in big-endian order.
    const char16_t unit = big_endian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    if (unit != u'\n') {
      line.push_back(unit);
      continue;
    }
    // Pairs CR with the LF unit just read, so a CR elsewhere in the line stays.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!callback(line)) return true;
    line.clear();
  }
  // A last line without LF keeps any trailing CR and the callback's answer is ignored; a file
  // ending in LF delivers no extra empty line.
  if (!line.empty()) callback(line);
  return true;
}

}  // namespace

bool ReadTextFileLines(const std::string& path, TextEncoding code,
                       const LineCallback& callback) {
  // Codes are checked before opening, so UTF-7, unknown and out-of-range codes return false
  // without touching the file.
  switch (code) {
    case kEncodingUtf8:
    case kEncodingUtf8Bom:
    case kEncodingUtf16Le:
    case kEncodingUtf16LeBom:
    case kEncodingUtf16Be:
    case kEncodingUtf16BeBom:
    case kEncodingAnsi:
      break;
    default:
      return false;
  }
  File file = OpenForLines(path);
  if (!file) return false;
  switch (code) {
    case kEncodingUtf8Bom:
      SkipBytes(file.get(), 3);
      [[fallthrough]];
    case kEncodingUtf8:
      return ReadNarrowLines(file.get(), kCodePageUtf8, callback);
    case kEncodingUtf16LeBom:
      SkipBytes(file.get(), 2);
      [[fallthrough]];
    case kEncodingUtf16Le:
      return ReadUtf16Lines(file.get(), false, callback);
    case kEncodingUtf16BeBom:
      SkipBytes(file.get(), 2);
      [[fallthrough]];
    case kEncodingUtf16Be:
      return ReadUtf16Lines(file.get(), true, callback);
    // Only kEncodingAnsi reaches here after the first switch.
    default:
      return ReadNarrowLines(file.get(), kCodePageShiftJis, callback);
  }
}

}  // namespace quorvane
