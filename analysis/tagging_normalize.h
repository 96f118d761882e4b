// The normalisation of entry texts that the row-scanning word analyses apply
// before tagging.
#ifndef VELMORA_ANALYSIS_TAGGING_NORMALIZE_H_
#define VELMORA_ANALYSIS_TAGGING_NORMALIZE_H_

#include <string>
#include <string_view>

namespace quorvane {

// A-Z and full-width Ａ-Ｚ lowered, half-width katakana made full-width; then,
// with the meaning of the script replacements
//   text.replace(/(^|[^a-zA-Z])\s+([^a-zA-Z])/g, "$1\u3000$2")
//       .replace(/(\r\n|\r|\n)+/g, "\u3000"):
// a run of white space between two characters that are not ASCII letters (or
// at the start of the text) becomes one U+3000, and each remaining run of line
// breaks becomes one U+3000. Spacing between English words stays. Linear.
std::u16string NormalizeForTagging(std::u16string_view text);

// The two replacements alone, for callers that fold case themselves.
std::u16string CollapseSpacesBetweenNonLetters(std::u16string_view text);
std::u16string CollapseLineBreaks(std::u16string_view text);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TAGGING_NORMALIZE_H_
