// A drag source and a drop record driven by the test.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_DRAG_SOURCE_H_
#define VELMORA_PLATFORM_FAKE_FAKE_DRAG_SOURCE_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drag_source.h"

namespace quorvane {

class FakeDragSource : public DragSource {
 public:
  bool BeginFileDrag(FileProvider provide, std::function<void()> ended) override {
    ++begin_count;
    if (!can_start) return false;
    provide_ = std::move(provide);
    ended_ = std::move(ended);
    return true;
  }

  bool dragging() const { return static_cast<bool>(provide_); }
  // A drop target asks for the data.
  std::optional<std::string> Ask() { return provide_ ? provide_() : std::nullopt; }
  void End() {
    provide_ = nullptr;
    if (auto ended = std::exchange(ended_, nullptr)) ended();
  }

  bool can_start = true;
  int begin_count = 0;

 private:
  FileProvider provide_;
  std::function<void()> ended_;
};

class FakeDroppedFiles : public DroppedFiles {
 public:
  std::vector<std::string> LastDragPaths() const override { return paths; }
  std::vector<std::string> paths;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_DRAG_SOURCE_H_
