// The hashtags of an entry text, read the way the page's own patterns read
// them, by iterative scanners (a backtracking engine recurses per character
// and overflows its stack on long entries).
#ifndef VELMORA_ANALYSIS_HASHTAG_SCANNER_H_
#define VELMORA_ANALYSIS_HASHTAG_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// One tag: its "#" at `position`, `length` units long ("#" included).
struct HashtagSpan {
  std::size_t position = 0;
  std::size_t length = 0;

  bool operator==(const HashtagSpan&) const = default;
};

// Tags of a stored entry text, over its UTF-8 bytes: the matches, left to
// right and without overlap, of the script pattern
//   /(#[^# \r\n]+)(?= |\r?\n|$)/g
// A tag runs to the next "#", ASCII blank or line break, and counts only when
// a blank, a line break (LF or CR LF) or the end of the text follows it; a
// full-width space is part of the tag.
std::vector<HashtagSpan> FindStoredTextHashtags(std::string_view text);

// Tags of a normalised text, over its UTF-16 units: the matches of
//   /(#[^#\s\n]+)/g
// with script white space (\s) ending a tag. Nothing needs to follow it.
std::vector<HashtagSpan> FindNormalizedTextHashtags(std::u16string_view text);

// A word of an entry and the byte offset where it stands.
struct PlacedWord {
  std::u16string word;
  std::uint64_t position = 0;

  bool operator==(const PlacedWord&) const = default;
};

// The tags of a stored text (FindStoredTextHashtags) no longer than
// `longest_word` UTF-16 units ("#" included), in text order; each is masked
// in `text` with "-" bytes after the scan, so the tagger sees runs of "-" in
// their place and every other byte keeps its offset. Longer tags, and a tag
// equal to `spared_tag` (UTF-8), are neither taken nor masked.
std::vector<PlacedWord> TakeStoredTextHashtags(std::string& text, std::int64_t longest_word,
                                               std::string_view spared_tag = {});

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_HASHTAG_SCANNER_H_
