// One heading candidate of a text diary: a date or time match in a line, how
// much its line looks like an entry heading, and the marker statistics that
// the comparison with the other candidates of its form fills in.
#ifndef VELMORA_IMPORT_HEADING_MATCH_H_
#define VELMORA_IMPORT_HEADING_MATCH_H_

#include <cstdint>
#include <string>

namespace quorvane {

struct HeadingMatch {
  std::int32_t lineIndex = 0;   // 0-based line in the file's text
  std::int32_t lineNumber = 0;  // lineIndex + 1
  // The line itself is not copied into each candidate (a long line full of
  // dates would be copied once per match): lineIndex finds it.
  std::string matchText;
  std::int32_t start = 0;           // byte offset of the match in its line
  std::int32_t end = 0;             // just past it
  std::int32_t startToLineEnd = 0;  // line length - start
  std::int32_t endToLineEnd = 0;    // line length - end
  std::int32_t regexIndex = 0;      // in the appearance expression list
  std::string regexCapture;         // the capture groups' texts, joined
  // Filled by the heading statistics.
  std::int32_t leftCount = 0;
  std::int32_t rightCount = 0;
  std::int32_t leftRunLength = 0;
  std::string leftText;
  std::int32_t rightRunLength = 0;
  std::string rightText;
  std::int32_t landmarkLines = 0;
  std::int32_t patternWeight = 0;
  std::int32_t score = 0;  // 0..100

  bool operator==(const HeadingMatch&) const = default;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_HEADING_MATCH_H_
