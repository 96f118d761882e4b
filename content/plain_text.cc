#include "content/plain_text.h"

#include "content/html_tag.h"

namespace quorvane {

std::u16string GetPlainText(const CharList& list) {
  std::u16string text;
  const std::int64_t size = static_cast<std::int64_t>(list.size());
  std::u16string name;
  for (std::int64_t i = 0; i < size; ++i) {
    const std::int64_t tag_end = ReadHtmlTagAt(list, i, name);
    if (tag_end >= 0) {
      i = tag_end;
    } else {
      text += list[i];
    }
  }
  return text;
}

}  // namespace quorvane
