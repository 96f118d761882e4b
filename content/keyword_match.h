// Keyword matching over entry text: each text character is brought into the
// normal form keywords are stored in (ASCII for full-width forms, full-width
// katakana for half-width kana and hiragana, lower case), and inline tags
// between the characters are stepped over.
#ifndef VELMORA_CONTENT_KEYWORD_MATCH_H_
#define VELMORA_CONTENT_KEYWORD_MATCH_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "content/char_list.h"
#include "content/html_tag.h"

namespace quorvane {

// Full-width ASCII to ASCII, half-width katakana to full width (a following
// sound mark merged), hiragana to katakana, A-Z and Ａ-Ｚ to lower case.
std::u16string NormalizeForMatch(std::u16string_view text);

// The keyword form of a page's text: one element per character, each
// normalised on its own (so a half-width kana and its sound mark stay two
// elements). An empty text gives an empty keyword.
CharList MakeNormalizedKeyword(std::u16string_view text);

// Tries each keyword in order at position and returns the last position used
// by the first that matches, storing its index in *matched_index (when not
// null); -1, leaving *matched_index alone, when none matches. Empty keywords
// never match. With skip_spaces, " " elements are passed over.
std::int64_t MatchKeywordAt(const HtmlText& list, std::int64_t position,
                            const KeywordList& keywords, bool skip_spaces,
                            std::int64_t* matched_index);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_KEYWORD_MATCH_H_
