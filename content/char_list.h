// Entry text as the page hands it over: one string per character, in text
// order. A character outside the Basic Multilingual Plane is one element of
// two UTF-16 units. Positions are zero-based indexes into the list and are
// 64-bit, -1 meaning "none".
#ifndef VELMORA_CONTENT_CHAR_LIST_H_
#define VELMORA_CONTENT_CHAR_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

using CharList = std::vector<std::u16string>;

// A keyword is a CharList of already normalised characters; a keyword list
// is tried in order.
using KeywordList = std::vector<CharList>;

// An element counts as a markup character only when it is exactly that one
// unit: a longer element is always plain text.
inline bool ElementIs(const std::u16string& element, char16_t unit) {
  return element.size() == 1 && element[0] == unit;
}

inline bool IsInside(const CharList& list, std::int64_t position) {
  return position >= 0 && static_cast<std::uint64_t>(position) < list.size();
}

// The white space of script regular expressions (\s): the ASCII controls
// tab to carriage return, space, no-break space, the ideographic space and
// the other Unicode space separators, line and paragraph separators and the
// byte-order mark.
bool IsScriptSpace(char16_t unit);

// One element per character of text (a surrogate pair stays together),
// unchanged.
CharList SplitIntoChars(std::u16string_view text);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_CHAR_LIST_H_
