// Message boxes answered at once with a preset result, recording each box.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_MESSAGE_BOXES_H_
#define VELMORA_PLATFORM_FAKE_FAKE_MESSAGE_BOXES_H_

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace quorvane {

class FakeMessageBoxes : public MessageBoxes {
 public:
  struct Shown {
    Window* owner;
    std::string text;
    std::string caption;
    unsigned type;
  };

  int Show(Window* owner, const std::string& text, const std::string& caption,
           unsigned type) override {
    shown.push_back({owner, text, caption, type});
    return result;
  }

  int result = kMessageBoxResultOk;
  std::vector<Shown> shown;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_MESSAGE_BOXES_H_
