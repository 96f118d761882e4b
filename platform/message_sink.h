// Where the page's forwarded calls go: the web-process extension sends each one
// to the UI process as a named message with its arguments in order.
#ifndef VELMORA_PLATFORM_MESSAGE_SINK_H_
#define VELMORA_PLATFORM_MESSAGE_SINK_H_

#include <cstddef>
#include <string>

#include "common/value_tree.h"

namespace quorvane {

// The most one message carries, far above what a page sends and far below
// what would hold up either process: values (the argument list, each list
// and dictionary and each element counted once), bytes of text (strings and
// dictionary keys, as UTF-8) and levels of nesting below the argument list
// (GLib reads no deeper than 128 containers, and a dictionary member takes
// three). A bigger call is not sent.
inline constexpr std::size_t kMessageMaxValues = std::size_t{1} << 20;
inline constexpr std::size_t kMessageMaxTextBytes = std::size_t{16} << 20;
inline constexpr int kMessageMaxDepth = 40;

// What one message has used of those limits, counted as the message is
// measured before sending or read after receiving: each call takes its part
// and says whether the message still fits.
class MessageBudget {
 public:
  // One value at `depth` levels below the argument list.
  bool TakeValue(int depth) { return depth <= kMessageMaxDepth && ++values_ <= kMessageMaxValues; }
  // A block of `count` plain numbers, each a value.
  bool TakeValues(std::size_t count) {
    values_ += count;
    return values_ <= kMessageMaxValues;
  }
  // A string or a dictionary key of `size` bytes.
  bool TakeText(std::size_t size) {
    text_bytes_ += size;
    return text_bytes_ <= kMessageMaxTextBytes;
  }

 private:
  std::size_t values_ = 0;
  std::size_t text_bytes_ = 0;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // `name` is the function name without "App_" (or the row's own message
  // name); `arguments` is an array whose elements keep their kinds (int,
  // double, bool, string, array, object).
  virtual void Send(const std::string& name, const ValueTree& arguments) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_MESSAGE_SINK_H_
