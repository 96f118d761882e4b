#include "import/json_range.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

JsonRange DetectJsonRange(const std::string& path, const std::atomic<bool>* cancel,
                          std::string* message) {
  JsonRange range;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *message = "Failed to open file.";
    return range;
  }
  std::vector<char> buffer(65536);
  std::string stack;  // the open brackets, innermost last
  bool in_string = false;
  bool escaped = false;
  std::int64_t offset = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i, ++offset) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        *message = "Parsing canceled.";
        return range;
      }
      const char c = buffer[i];
      if (stack.empty()) {
        // Before the start every byte but a bracket is passed over, quotes too.
        if (c == '{' || c == '[') {
          range.start = offset;
          stack.push_back(c);
        }
        continue;
      }
      if (in_string) {
        if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          in_string = false;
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
            range.end = offset + 1;
            range.found = true;
            return range;
          }
          break;
        default:
          break;
      }
    }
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
