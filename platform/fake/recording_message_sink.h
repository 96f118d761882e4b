// A message sink that keeps what it is given, for tests of forwarded calls.
#ifndef VELMORA_PLATFORM_FAKE_RECORDING_MESSAGE_SINK_H_
#define VELMORA_PLATFORM_FAKE_RECORDING_MESSAGE_SINK_H_

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/message_sink.h"

namespace quorvane {

class RecordingMessageSink : public MessageSink {
 public:
  struct Message {
    std::string name;
    ValueTree arguments;
  };

  void Send(const std::string& name, const ValueTree& arguments) override {
    messages.push_back({name, arguments});
  }

  std::vector<Message> messages;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_RECORDING_MESSAGE_SINK_H_
