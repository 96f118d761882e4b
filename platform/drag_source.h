// Drag and drop between the program's windows and other programs: a file
// dragged out of the program, and the files of the last drag that came in.
#ifndef VELMORA_PLATFORM_DRAG_SOURCE_H_
#define VELMORA_PLATFORM_DRAG_SOURCE_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class DragSource {
 public:
  // Asked each time a drop target wants the data: the local path of the file
  // to hand over, or nullopt to hand over nothing.
  using FileProvider = std::function<std::optional<std::string>()>;

  virtual ~DragSource() = default;

  // Starts dragging one file with the pointer, offered as kDragOutTarget
  // (platform/desktop.h). `ended` runs once when the drag is over, dropped
  // or not. False when no drag could start (`ended` does not run then).
  virtual bool BeginFileDrag(FileProvider provide, std::function<void()> ended) = 0;
};

// What the last drag that entered one of the program's views carried.
class DroppedFiles {
 public:
  virtual ~DroppedFiles() = default;

  // The local paths (UTF-8) of its files, in the order of the drag; empty
  // when it carried none (a text or a link) or no drag came in yet.
  virtual std::vector<std::string> LastDragPaths() const = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_DRAG_SOURCE_H_
