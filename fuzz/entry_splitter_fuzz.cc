// The entry splitter and its line test with patterns chosen by the first
// bytes (indexes inside and outside the list, separators, markers): every
// line fed ends up in exactly one emitted entry, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "import/heading_candidates.h"
#include "import/text_entry_splitter.h"

namespace {

// Each pattern takes up to four choice bytes, in the order regex index, capture, left marker,
// right marker; once the bytes run out Pick returns 0, so the index becomes -2 and each text is
// the first of its list.
quorvane::AppearPattern ChoosePattern(quorvane::fuzz::Choices& choices) {
  static const char* const kCaptures[] = {
      "", "//", "--", "..", ":", "::", "年月日", "年月日()", ",  , ", "  ", "/", "、"};
  static const char* const kMarkers[] = {"", "\n", "[", "]", "■ ", "## ", "(", ")"};
  quorvane::AppearPattern pattern;
  // Pick reduces the next byte modulo 34: for example, byte 200 gives 200 % 34 = 30, and 30 - 2 =
  // 28.
  pattern.regexIndex = static_cast<int>(choices.Pick(34)) - 2;  // -2 .. 31
  pattern.regexCapture = kCaptures[choices.Pick(std::size(kCaptures))];
  pattern.leftText = kMarkers[choices.Pick(std::size(kMarkers))];
  pattern.rightText = kMarkers[choices.Pick(std::size(kMarkers))];
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  // The date pattern's bytes come first, then the time pattern's; whatever bytes are left become
  // the lines.
  fuzz::Choices choices(data, size);
  const AppearPattern date = ChoosePattern(choices);
  const AppearPattern time = ChoosePattern(choices);
  const std::vector<std::string> lines = SplitLines(choices.rest());
  AppearRegexSet regexes;
  std::vector<std::string> seen;
  int next_line = 0;
  // Entries must be contiguous and non-empty: each must start at the count of lines emitted so
  // far. A heading, if present, must be the entry's first line. An entry has a heading exactly
  // when it has a date or time text.
  const TextEntryConsumer consumer = [&](const TextEntry& entry, const std::string&) {
    if (entry.firstLine != next_line || entry.lines.empty()) std::abort();
    if (entry.headingLine != -1 && entry.headingLine != entry.firstLine) std::abort();
    if ((entry.headingLine == -1) != (!entry.dateText && !entry.timeText)) std::abort();
    next_line += static_cast<int>(entry.lines.size());
    seen.insert(seen.end(), entry.lines.begin(), entry.lines.end());
    return true;
  };
  TextEntrySplitter splitter("fuzz.txt", date, time);
  for (const std::string& line : lines) {
    // MatchHeadingLine is checked on its own: any date or time text it reports must occur inside
    // the line.
    const HeadingLineMatch match = MatchHeadingLine(line, date, time, regexes);
    if (match.dateText && line.find(*match.dateText) == std::string::npos) std::abort();
    if (match.timeText && line.find(*match.timeText) == std::string::npos) std::abort();
    if (!SplitEntriesStep(splitter, line, regexes, consumer)) std::abort();
  }
  // Finish is called before the comparison, so the lines the splitter still holds reach `seen`.
  if (!splitter.Finish(consumer)) std::abort();
  // The emitted lines, joined, must equal the input lines, so each line appears once and in order.
  if (seen != lines) std::abort();
  return 0;
}
