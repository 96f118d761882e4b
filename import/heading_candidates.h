// The first stage of reading a text diary: every date and time expression of
// the appearance list is tried at every position of every line; the
// non-overlapping, plausible matches become heading candidates, each scored
// 0..100 by how much its line looks like an entry heading (short, alone on
// its line, after a blank or rule line, a Markdown heading ...).
//
// Texts are UTF-8; lengths and offsets are bytes. Whitespace is the C
// locale's: space, tab, LF, VT, FF, CR.
#ifndef VELMORA_IMPORT_HEADING_CANDIDATES_H_
#define VELMORA_IMPORT_HEADING_CANDIDATES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/appear_regexes.h"
#include "import/heading_match.h"

namespace quorvane {

// CR LF and lone CR become LF; every other byte is kept.
std::string NormalizeLineBreaks(std::string_view text);
// Cut at each LF; the text after the last LF is a line too (so an empty text
// is one empty line).
std::vector<std::string> SplitLines(std::string_view text);

struct NormalizedLines {
  std::string text;
  std::vector<std::string> lines;
};
NormalizedLines SplitNormalizedLines(std::string_view text);

// The candidates of one file's text, by line, then start, shorter match
// first, then pattern index. `cancel` is asked per line and pattern; once it
// answers true the result is partial.
std::vector<HeadingMatch> CollectHeadingCandidates(std::string_view text, AppearRegexSet& regexes,
                                                   const std::function<bool()>& cancel);

// Heading-likeness of the candidate's line among `lines`, 0..100.
std::int32_t ScoreHeadingLine(const std::vector<std::string>& lines, const HeadingMatch& candidate,
                              std::int32_t weight);

// A bonus by the kind of expression: weekday names 10, month names 7, era
// names 8, ... (tests on the expression's own text).
std::int32_t PatternKindWeight(const std::string& pattern);

bool IsBlankLine(std::string_view line);
// Three or more bytes of * - = _ and whitespace.
bool IsRuleLine(std::string_view line);
// Up to three spaces, 1 to 6 "#", whitespace, then some text.
bool IsMarkdownHeading(std::string_view line);
// Ends with a colon, or starts with title, subject, 件名 or タイトル.
bool IsTitleLine(std::string_view line);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_HEADING_CANDIDATES_H_
