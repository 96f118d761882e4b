#include "import/json_range.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/file_system.h"

namespace quorvane {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

JsonRange DetectJsonRange(const std::string& path, const std::atomic<bool>* cancel,
                          std::string* message) {
  JsonRange range;
  std::string plain;
  std::unique_ptr<std::FILE, FileCloser> file(
      ToSystemPath(path, &plain) ? std::fopen(plain.c_str(), "rb") : nullptr);
  if (!file) {
    *message = "Failed to open file.";
    return range;
  }
  std::vector<char> buffer(65536);
  std::string stack;  // the open brackets, innermost last
  bool in_string = false;
  bool escaped = false;
  std::int64_t block_offset = 0;
  for (;;) {
    // The flag is looked at once per block, which takes well under a
    // millisecond to scan.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      *message = "Parsing canceled.";
      return range;
    }
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got == 0) break;
    const char* const begin = buffer.data();
    const char* const end = begin + got;
    for (const char* p = begin; p < end; ++p) {
      if (in_string) {
        if (escaped) {
          escaped = false;
          continue;
        }
        // Inside a string only a backslash or the closing quote matters.
        const char* quote = static_cast<const char*>(std::memchr(p, '"', end - p));
        const char* limit = quote != nullptr ? quote : end;
        const char* backslash = static_cast<const char*>(std::memchr(p, '\\', limit - p));
        p = backslash != nullptr ? backslash : limit;
        if (p == end) break;
        if (*p == '\\') {
          escaped = true;
        } else {
          in_string = false;
        }
        continue;
      }
      const char c = *p;
      if (stack.empty()) {
        // Before the start every byte but a bracket is passed over, quotes too.
        if (c == '{' || c == '[') {
          range.start = block_offset + (p - begin);
          stack.push_back(c);
        }
        continue;
      }
      switch (c) {
        case '"':
          in_string = true;
          break;
        case '{':
        case '[':
          stack.push_back(c);
          break;
        case '}':
        case ']':
          if (stack.back() != (c == '}' ? '{' : '[')) {
            *message = "Invalid JSON-like structure: mismatched bracket.";
            return range;
          }
          stack.pop_back();
          if (stack.empty()) {
            range.end = block_offset + (p - begin) + 1;
            range.found = true;
            return range;
          }
          break;
        default:
          break;
      }
    }
    block_offset += static_cast<std::int64_t>(got);
  }
  // Bytes before the start never close anything, so an unexpected closing
  // bracket cannot occur: the stack is empty only before the start.
  *message = stack.empty() ? "No JSON object/array start token found in file."
                           : "Could not find the end of the first JSON object/array in file.";
  return range;
}

JsonRangeStreamBuf::int_type JsonRangeStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (remaining_ <= 0) return traits_type::eof();
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::int64_t>(remaining_, buffer_.size()));
  const std::size_t got = std::fread(buffer_.data(), 1, want, file_);
  if (got < 1) return traits_type::eof();
  remaining_ -= static_cast<std::int64_t>(got);
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace quorvane
