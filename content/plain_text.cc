/*
 * Copies each element that lies outside a tag; FindTagEnds gives, at a tag's first element, the
 * index of its last one, so the loop jumps past the whole tag.
 */
#include "content/plain_text.h"

#include "content/html_tag.h"

namespace quorvane {

std::u16string GetPlainText(const CharList& list) {
  std::u16string text;
  const std::vector<std::int64_t> tag_ends = FindTagEnds(list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (tag_ends[i] >= 0) {
      i = static_cast<std::size_t>(tag_ends[i]);
    } else {
      text += list[i];
    }
  }
  return text;
}

}  // namespace quorvane
