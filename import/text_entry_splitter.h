// Cutting a text diary into entries line by line: a line in which the
// chosen date or time pattern is found is a heading and opens an entry; the
// lines up to the next heading belong to it. Only the open entry is held, so
// a file of any length is split in memory proportional to its largest entry.
#ifndef VELMORA_IMPORT_TEXT_ENTRY_SPLITTER_H_
#define VELMORA_IMPORT_TEXT_ENTRY_SPLITTER_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/appear_records.h"
#include "import/appear_regexes.h"

namespace quorvane {

// The line test: the date text and the time text found in a line.
struct HeadingLineMatch {
  std::optional<std::string> dateText;
  std::optional<std::string> timeText;

  bool IsHeading() const { return dateText.has_value() || timeText.has_value(); }
};

// The date pattern with the date test, then the time pattern with the time
// test, skipping time matches that overlap the date's span.
HeadingLineMatch MatchHeadingLine(const std::string& line, const AppearPattern& date,
                                  const AppearPattern& time, AppearRegexSet& regexes);

struct TextEntry {
  int firstLine = 0;     // index in the file
  int headingLine = -1;  // -1: the lines before the first heading
  std::optional<std::string> dateText;
  std::optional<std::string> timeText;
  std::vector<std::string> lines;  // the heading line first when there is one
};

// Takes a finished entry; false asks the splitter to stop.
using TextEntryConsumer = std::function<bool(const TextEntry& entry, const std::string& filePath)>;

// One per file. Patterns with an index outside the list match nothing, so
// that every line joins one headingless entry.
class TextEntrySplitter {
 public:
  TextEntrySplitter() = default;
  TextEntrySplitter(std::string file_path, const AppearPattern& date_pattern,
                    const AppearPattern& time_pattern)
      : date(date_pattern), time(time_pattern), filePath(std::move(file_path)) {}

  // Emits the open entry; false when the consumer refused it (it stays open).
  bool Finish(const TextEntryConsumer& consumer) { return EmitEntry(consumer); }
  bool EmitEntry(const TextEntryConsumer& consumer);
  void BeginEntry(const HeadingLineMatch& match, const std::string& line);

  AppearPattern date;
  AppearPattern time;
  int lineIndex = 0;  // of the next line
  bool entryOpen = false;
  TextEntry entry;
  std::string filePath;
};

// Feeds one line; false when the consumer refused the entry this heading
// closed (the line is then not taken: feed it again to go on).
bool SplitEntriesStep(TextEntrySplitter& splitter, const std::string& line, AppearRegexSet& regexes,
                      const TextEntryConsumer& consumer);

// One leading "\n" off, then one trailing "\n" off; nothing else.
std::string StripEdgeNewlines(const std::string& text);

// The distinct extensions of `paths` (after the last "." of the whole path,
// ASCII letters lowered) that are not in `excluded`, in UTF-16 order. `stop`
// is asked before each entry; true ends the scan with what was found.
std::vector<std::u16string> CollectFileExtensions(const std::vector<std::u16string>& paths,
                                                  const std::vector<std::u16string>& excluded,
                                                  const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_TEXT_ENTRY_SPLITTER_H_
