// The byte range of the first top-level JSON object or array in a file, found
// without parsing: any text before the first bracket (such as a line of
// script) is passed over, and the range ends at the bracket that closes the
// first one. A stream buffer then hands exactly that range to a parser.
#ifndef VELMORA_IMPORT_JSON_RANGE_H_
#define VELMORA_IMPORT_JSON_RANGE_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>

namespace quorvane {

struct JsonRange {
  std::int64_t start = 0;  // offset of the first "{" or "["
  std::int64_t end = 0;    // offset just past its closing bracket
  bool found = false;
};

// Scans the file at `path` (UTF-8 bytes, opened as they are). Not found, with
// the reason in `message`, when the file cannot be opened, has no bracket,
// closes a bracket it did not open or ends before the first bracket closes,
// or when `cancel` (may be null) is set before the end.
JsonRange DetectJsonRange(const std::string& path, const std::atomic<bool>* cancel,
                          std::string* message);

// A read-only stream buffer over `remaining` bytes of an open file from its
// current position, read 64 KiB at a time. Does not own the file.
class JsonRangeStreamBuf : public std::streambuf {
 public:
  JsonRangeStreamBuf(std::FILE* file, std::int64_t remaining)
      : file_(file), remaining_(remaining) {}

 protected:
  int_type underflow() override;

 private:
  std::FILE* file_;
  std::int64_t remaining_;
  std::array<char, 65536> buffer_{};
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_JSON_RANGE_H_
