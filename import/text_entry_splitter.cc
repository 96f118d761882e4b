/*
 * Cuts a text diary into entries one line at a time, and holds two small list helpers.
 * SplitEntriesStep tests each line with MatchHeadingLine. A heading first hands the open entry to
 * the consumer through EmitEntry, then opens a new one with BeginEntry; any other line is appended
 * to the open entry, opening a headingless one if none is open. lineIndex advances only when a
 * line is taken, so a line whose closing entry was refused can be fed again. After the last line
 * the caller must call Finish, or the last entry is never handed over.
 */
#include "import/text_entry_splitter.h"

#include <set>
#include <utility>

namespace quorvane {
namespace {

// ASCII letters only, as towlower does in the C locale.
std::u16string LowerAsciiW(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
  }
  return text;
}

}  // namespace

HeadingLineMatch MatchHeadingLine(const std::string& line, const AppearPattern& date,
                                  const AppearPattern& time, AppearRegexSet& regexes) {
  HeadingLineMatch match;
  TextSpan date_span;
  match.dateText = FindDateAppearance(line, date, regexes, &date_span);
  // The date's span is passed on, so that the time search cannot take digits that lie inside the
  // date text it already found.
  match.timeText = FindTimeAppearance(line, time, regexes, date_span);
  return match;
}

bool TextEntrySplitter::EmitEntry(const TextEntryConsumer& consumer) {
  if (!entryOpen) return true;
  // On refusal nothing is reset: entryOpen stays true and the entry keeps its lines, so the same
  // entry is offered again on the next call.
  if (!consumer(entry, filePath)) return false;
  entry = TextEntry{};
  entryOpen = false;
  return true;
}

void TextEntrySplitter::BeginEntry(const HeadingLineMatch& match, const std::string& line) {
  entryOpen = true;
  entry.firstLine = entry.headingLine = lineIndex;
  entry.dateText = match.dateText;
  entry.timeText = match.timeText;
  entry.lines.assign(1, line);
}

bool SplitEntriesStep(TextEntrySplitter& splitter, const std::string& line, AppearRegexSet& regexes,
                      const TextEntryConsumer& consumer) {
  const HeadingLineMatch match = MatchHeadingLine(line, splitter.date, splitter.time, regexes);
  if (match.IsHeading()) {
    if (!splitter.EmitEntry(consumer)) return false;
    splitter.BeginEntry(match, line);
  } else {
    if (!splitter.entryOpen) {
      splitter.entryOpen = true;
      // Resetting gives the headingless entry headingLine -1 and no date or time text, whatever
      // the last emitted entry held.
      splitter.entry = TextEntry{};
      splitter.entry.firstLine = splitter.lineIndex;
    }
    splitter.entry.lines.push_back(line);
  }
  ++splitter.lineIndex;
  return true;
}

std::string StripEdgeNewlines(const std::string& text) {
  std::string_view view = text;
  // At most one newline comes off each end, so "\n\n\n" leaves "\n". A "\r" before the last "\n"
  // stays.
  if (!view.empty() && view.front() == '\n') view.remove_prefix(1);
  if (!view.empty() && view.back() == '\n') view.remove_suffix(1);
  return std::string(view);
}

std::vector<std::u16string> CollectFileExtensions(const std::vector<std::u16string>& paths,
                                                  const std::vector<std::u16string>& excluded,
                                                  const std::function<bool()>& stop) {
  std::set<std::u16string> skip;
  for (const std::u16string& extension : excluded) {
    // A stop while the exclusions are read returns nothing. A stop during the path scan below
    // keeps what was already found.
    if (stop && stop()) return {};
    if (!extension.empty()) skip.insert(LowerAsciiW(extension));
  }
  std::set<std::u16string> found;
  for (const std::u16string& path : paths) {
    if (stop && stop()) break;
    const std::size_t dot = path.rfind(u'.');
    // Paths without a dot, or ending in one, are skipped. The dot is searched in the whole path,
    // so "C:\a.b\c" yields "b\c".
    if (dot == std::u16string::npos || dot + 1 == path.size()) continue;
    std::u16string extension = LowerAsciiW(path.substr(dot + 1));
    if (skip.count(extension) == 0) found.insert(std::move(extension));
  }
  return {found.begin(), found.end()};
}

}  // namespace quorvane
