// The two patterns of the user profile that read entry texts and HTML, as
// iterative scanners over UTF-16 with the meaning the script engine gives
// them (a backtracking engine recurses per character and overflows its stack
// on a long entry).
#ifndef VELMORA_ANALYSIS_PROFILE_SCANNERS_H_
#define VELMORA_ANALYSIS_PROFILE_SCANNERS_H_

#include <functional>
#include <string_view>

namespace quorvane {

// The matches, left to right, of /(#[^\s]+)(\s|$)/ searched again after each
// whole match: a tag runs from "#" to the next white space or the end, a "#"
// inside the run starts no tag of its own, and "#" alone is no tag. Calls
// found(tag) with the "#" included.
void ForEachProfileTag(std::u16string_view text,
                       const std::function<void(std::u16string_view tag)>& found);

// The div elements that carry a data-embed-file-guid attribute, matched
// like the case-insensitive pattern
//   <\s*div\s+[^<>]*\s*data-embed-file-guid\s*=\s*(["'])(value)\1[^<>]*>
// searched again after each match: a value opened by a double quote runs to
// the next double quote, one opened by a single quote to the next single
// quote, and is not empty. Calls found(value) per element.
void ForEachEmbedGuid(std::u16string_view html,
                      const std::function<void(std::u16string_view guid)>& found);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PROFILE_SCANNERS_H_
