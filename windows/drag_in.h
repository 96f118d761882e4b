// Files dragged into the program: the page asks for the paths of the last
// drag after its drop and gets them with its two numbers and its tag back.
#ifndef VELMORA_WINDOWS_DRAG_IN_H_
#define VELMORA_WINDOWS_DRAG_IN_H_

#include <string>
#include <vector>

#include "platform/drag_source.h"

namespace quorvane {

// The "GetDropFiles" answer, for the sending page.
struct DropFilesAnswer {
  std::vector<std::string> paths;  // UTF-8, unchanged
  int first = 0;
  int second = 0;
  std::string tag;
};

// Reads the kept drag without clearing it: asking twice gives the same list.
DropFilesAnswer AnswerDropFiles(const DroppedFiles& drops, int first, int second, std::string tag);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_DRAG_IN_H_
