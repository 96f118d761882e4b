// Where a text is cut before the morphological analyser sees it.
//
// From every position of a text the analyser scans to the end of the run of
// characters of one class it stands in (up to 64 KiB), so a run of one class
// costs time quadratic in its length: a megabyte of katakana or of "a" took
// minutes. A run longer than kMaxRunCharacters is cut after every
// kMaxRunCharacters of its characters, and each piece is parsed on its own;
// ordinary text has no such run and stays one piece, parsed as before.
//
// The classes follow the dictionary's character table: white space, digits,
// Latin letters, hiragana, katakana (with the long-vowel mark and half-width
// forms), ideographs; everything else is one class, so any long run the
// analyser could see as one is cut.
#ifndef VELMORA_ANALYSIS_PARSE_PIECES_H_
#define VELMORA_ANALYSIS_PARSE_PIECES_H_

#include <cstddef>
#include <string_view>

namespace quorvane {

inline constexpr std::size_t kMaxRunCharacters = 256;

// The end of the piece of UTF-8 `text` that starts at byte `start`: the
// text's end, or the start of the character that would make a run of one
// class longer than kMaxRunCharacters. Never cuts inside a character.
std::size_t ParsePieceEnd(std::string_view text, std::size_t start);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PARSE_PIECES_H_
