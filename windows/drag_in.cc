/*
 * Builds the drop-files answer from the last drag's paths, passing the page's two numbers and tag
 * back unchanged.
 */
#include "windows/drag_in.h"

#include <utility>

namespace quorvane {

DropFilesAnswer AnswerDropFiles(const DroppedFiles& drops, int first, int second, std::string tag) {
  return DropFilesAnswer{drops.LastDragPaths(), first, second, std::move(tag)};
}

}  // namespace quorvane
