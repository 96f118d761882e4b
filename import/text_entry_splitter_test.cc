// The line test, the entry splitter's states and the small list helpers.
#include "import/text_entry_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// Only the index and the capture are set; the other fields keep AppearPattern's defaults.
AppearPattern Pattern(int index, std::string capture) {
  AppearPattern p;
  p.regexIndex = index;
  p.regexCapture = std::move(capture);
  return p;
}

// A missing date or time is stored as "-", so whole entries compare with ==.
struct Emitted {
  int firstLine;
  int headingLine;
  std::string date, time;
  std::vector<std::string> lines;

  bool operator==(const Emitted&) const = default;
};

// Finish after the last line hands over the final entry; without it, that entry would never reach
// out.
std::vector<Emitted> Split(const std::vector<std::string>& lines, const AppearPattern& date,
                           const AppearPattern& time) {
  AppearRegexSet regexes;
  std::vector<Emitted> out;
  const TextEntryConsumer consumer = [&](const TextEntry& e, const std::string& path) {
    EXPECT_EQ(path, "diary.txt");
    out.push_back(
        {e.firstLine, e.headingLine, e.dateText.value_or("-"), e.timeText.value_or("-"), e.lines});
    return true;
  };
  TextEntrySplitter splitter("diary.txt", date, time);
  for (const std::string& line : lines)
    EXPECT_TRUE(SplitEntriesStep(splitter, line, regexes, consumer));
  splitter.Finish(consumer);
  return out;
}

// One line yields both its date and its time, and a time alone is enough for a heading. Changing
// the capture to "--" finds no heading in the same line, and neither does a date index of -1.
TEST(TextEntrySplitterTest, LineTest) {
  AppearRegexSet regexes;
  const AppearPattern date = Pattern(17, "//"), time = Pattern(0, ":");
  HeadingLineMatch m = MatchHeadingLine("2024/01/02 10:30 tea", date, time, regexes);
  EXPECT_EQ(m.dateText, "2024/01/02");
  EXPECT_EQ(m.timeText, "10:30");
  m = MatchHeadingLine("at 10:30", date, time, regexes);
  EXPECT_EQ(m.dateText, std::nullopt);
  EXPECT_EQ(m.timeText, "10:30");
  EXPECT_TRUE(m.IsHeading());
  EXPECT_FALSE(MatchHeadingLine("2024/01/02", Pattern(17, "--"), time, regexes).IsHeading());
  EXPECT_FALSE(
      MatchHeadingLine("2024/01/02", Pattern(-1, ""), Pattern(40, ":"), regexes).IsHeading());
}

// firstLine and headingLine count from 0, and lines before the first heading get headingLine -1. A
// time-only line right after a date heading opens its own entry. An empty file emits nothing.
TEST(TextEntrySplitterTest, EntriesFromHeadings) {
  const AppearPattern date = Pattern(17, "//"), time = Pattern(0, ":");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Emitted> entries;
  } cases[] = {
      {"heading first",
       {"2024/01/02", "a", "2024/01/03", "b"},
       {{0, 0, "2024/01/02", "-", {"2024/01/02", "a"}},
        {2, 2, "2024/01/03", "-", {"2024/01/03", "b"}}}},
      {"lines before the first heading",
       {"intro", "more", "2024/01/02"},
       {{0, -1, "-", "-", {"intro", "more"}}, {2, 2, "2024/01/02", "-", {"2024/01/02"}}}},
      {"two headings in a row",
       {"2024/01/02", "10:30", "x"},
       {{0, 0, "2024/01/02", "-", {"2024/01/02"}}, {1, 1, "-", "10:30", {"10:30", "x"}}}},
      {"no heading", {"a", "b"}, {{0, -1, "-", "-", {"a", "b"}}}},
      {"empty file", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.lines, date, time), c.entries) << c.name;
  // Without patterns every line joins one entry.
  EXPECT_EQ(Split({"2024/01/02", "x"}, AppearPattern{}, AppearPattern{}),
            (std::vector<Emitted>{{0, -1, "-", "-", {"2024/01/02", "x"}}}));
}

// A refused entry makes the step return false without taking the new heading, so lineIndex stays 2
// and the old entry stays open. A refused Finish is retried the same way. Once accepted, a further
// Finish offers nothing, which makes 3 offers in all.
TEST(TextEntrySplitterTest, ARefusedEntryStaysOpen) {
  AppearRegexSet regexes;
  TextEntrySplitter splitter("p", Pattern(17, "//"), AppearPattern{});
  int offered = 0;
  bool accept = false;
  const TextEntryConsumer consumer = [&](const TextEntry& e, const std::string&) {
    ++offered;
    EXPECT_EQ(e.lines, (std::vector<std::string>{"2024/01/02", "a"}));
    return accept;
  };
  EXPECT_TRUE(SplitEntriesStep(splitter, "2024/01/02", regexes, consumer));
  EXPECT_TRUE(SplitEntriesStep(splitter, "a", regexes, consumer));
  EXPECT_FALSE(SplitEntriesStep(splitter, "2024/01/03", regexes, consumer));
  EXPECT_EQ(splitter.lineIndex, 2);  // the refused line was not taken
  EXPECT_TRUE(splitter.entryOpen);
  EXPECT_FALSE(splitter.Finish(consumer));
  accept = true;
  EXPECT_TRUE(splitter.Finish(consumer));
  EXPECT_FALSE(splitter.entryOpen);
  // After an accepted entry, the held entry is reset, and headingLine is back at -1.
  EXPECT_EQ(splitter.entry.headingLine, -1);
  EXPECT_TRUE(splitter.Finish(consumer));  // nothing open: nothing offered
  EXPECT_EQ(offered, 3);
}

// One "\n" comes off each end and no more. A "\r" is never touched.
TEST(TextEntrySplitterTest, StripEdgeNewlines) {
  struct Case {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"\n", ""}, {"\n\n", ""}, {"\n\n\n", "\n"}, {"\na\n\n", "a\n"}, {"\r\na\r\n", "\r\na\r"},
      {"", ""},   {"a", "a"}};
  for (const Case& c : cases) EXPECT_EQ(StripEdgeNewlines(c.text), c.stripped) << c.text;
}

// Exclusions compare after lowering, so TXT excludes txt. A path without a dot yields nothing.
TEST(TextEntrySplitterTest, FileExtensions) {
  const auto never = [] { return false; };
  EXPECT_EQ(
      CollectFileExtensions({u"C:\\a\\Photo.JPG", u"C:\\a\\b.txt", u"C:\\a\\c"}, {u"TXT"}, never),
      std::vector<std::u16string>{u"jpg"});
  // The last dot of the whole path counts, even when it sits in a folder name.
  EXPECT_EQ(CollectFileExtensions({u"C:\\a.b\\c"}, {}, never),
            std::vector<std::u16string>{u"b\\c"});
  // Sorted, once each, a trailing dot no extension, only ASCII letters lowered.
  EXPECT_EQ(CollectFileExtensions({u"/x/a.png", u"/x/b.PNG", u"/x/c.", u"/x/d.Ｐ", u"/x/e.Gif"},
                                  {u"", u"md"}, never),
            (std::vector<std::u16string>{u"gif", u"png", u"Ｐ"}));
  // stop is asked before each path and returns true on the second ask, so only png is found.
  int asked = 0;
  EXPECT_EQ(CollectFileExtensions({u"a.png", u"b.gif"}, {}, [&] { return ++asked > 1; }),
            std::vector<std::u16string>{u"png"});
}

}  // namespace
}  // namespace quorvane
