// Where the page's forwarded calls go: the web-process extension sends each one
// to the UI process as a named message with its arguments in order.
#ifndef VELMORA_PLATFORM_MESSAGE_SINK_H_
#define VELMORA_PLATFORM_MESSAGE_SINK_H_

#include <string>

#include "common/value_tree.h"

namespace quorvane {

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
