// The colour an imported entry takes from the user's keyword colours: the
// colour whose keywords occur most often in its text, tied colours blended.
#ifndef VELMORA_CONTENT_KEYWORD_COLOR_H_
#define VELMORA_CONTENT_KEYWORD_COLOR_H_

#include <array>
#include <string>

#include "common/value_tree.h"

namespace quorvane {

// The user's list, as read here: an array of groups, each group's "list" an
// array of items, each item a "color" text (#rrggbb or #rgb) and a
// "keyword" array of texts. Whatever does not fit that shape is passed over.
using KeywordColorList = ValueTree;

inline constexpr char kDefaultKeywordColor[] = "#808080";

// "#rrggbb" for the UTF-8 text; kDefaultKeywordColor when the list is not
// an array or none of its keywords occurs. Keywords are counted byte-wise
// without overlap in the normalised text; the most frequent wins, and hits
// tied at the top are blended with weights (n - j)^2 in the order found.
std::string ComputeKeywordColor(const std::string& text, const KeywordColorList& list);

// ASCII letters lower-cased, half-width katakana made full width (a sound
// mark merged).
std::string NormalizeKeyword(std::string text);

// Red, green and blue of "#rrggbb", "rrggbb" or "#rgb"; a text of another
// length is black, and a pair that does not read as hexadecimal is 0.
std::array<int, 3> ParseHexColor(std::string text);

// Two lower-case hexadecimal digits of the value clamped to 0-255.
std::string FormatHexByte(int value);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_KEYWORD_COLOR_H_
