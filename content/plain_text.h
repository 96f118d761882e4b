// Entry HTML without its tags.
#ifndef VELMORA_CONTENT_PLAIN_TEXT_H_
#define VELMORA_CONTENT_PLAIN_TEXT_H_

#include <string>

#include "content/char_list.h"

namespace quorvane {

// Every element that is not part of a tag, in order. Character references,
// white space and the text of script and other elements stay as written; a
// "<" that starts no tag stays too.
std::u16string GetPlainText(const CharList& list);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_PLAIN_TEXT_H_
