// The marker pair around file references.
#include "import/separator_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using Strings = std::vector<std::string>;
const std::function<bool()> kNeverStop = [] { return false; };

TEST(SeparatorAnalysisTest, CandidateMarkers) {
  struct Case {
    const char* before;
    const char* after;
    Strings left, right;
  } cases[] = {
      {"see [img:", "] and", {":", "[img:", "img:", ""}, {"]", ""}},
      {"", "", {""}, {""}},
      {"=== ", "  ", {"===", "=", "==", ""}, {""}},
      {"x 「", "」", {""}, {""}},  // multi-byte brackets are no markers
      {"<a href=\"", "\">", {"\"", "=\"", ""}, {"\"", "\">", ""}},
      {"<a href=", "", {"=", "href=", ""}, {""}},
      {"{key=", "", {"=", "{key=", "key=", ""}, {""}},
      {"path=", "", {"=", "path=", ""}, {""}},
      {"(**", "**)", {"**", "*", ""}, {"**", "*", ""}},
      {"x#", " )'", {"#", "x#", ""}, {")", ")'", ""}},
      {"'", "' ", {"'", ""}, {"'", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollectLeftMarkers(c.before), c.left) << c.before;
    EXPECT_EQ(CollectRightMarkers(c.after), c.right) << c.after;
  }
  EXPECT_EQ(CollectLeftMarkers(std::string(60, '-')),
            (Strings{std::string(60, '-'), "-", "--", ""}));
  EXPECT_TRUE(IsMarkChar('!'));
  EXPECT_TRUE(IsMarkChar('~'));
  for (unsigned char c : {'a', 'Z', '5', '_', ' ', '\x7f', '\xe3'})
    EXPECT_FALSE(IsMarkChar(c)) << c;
  Strings list;
  PushUniqueNonEmpty(list, "a");
  PushUniqueNonEmpty(list, "");
  PushUniqueNonEmpty(list, "a");
  EXPECT_EQ(list, Strings{"a"});
}

TEST(SeparatorAnalysisTest, TheMostFrequentPairWins) {
  std::vector<FileData> files(1);
  files[0].lines = {"a [img:photo.jpg] b", "[img:x.png]", "「y.jpg」", "z.jpg"};
  // Every pair of one reference counts once, so over "[img:" references all
  // pairs tie and the longest with both markers wins.
  const std::vector<ReferenceSpan> spans = {
      {0, 0, 7, 16}, {0, 1, 5, 10}, {0, 9, 0, 1},
      {3, 0, 0, 1},  {0, 0, 9, 3},  // out of range or reversed: skipped
  };
  const SeparatorResult result = AnalyzeSeparators(files, spans, kNeverStop, kSeparatorWindow);
  EXPECT_EQ(result, (SeparatorResult{"[img:", "]", 2, spans.size(), kSeparatorWindow}));

  // The import's records give the same answer.
  const std::vector<ImportReferenceRecord> records = {{files[0].lines[0], 7, 16},
                                                      {files[0].lines[1], 5, 10}};
  EXPECT_EQ(AnalyzeSeparatorsImport(records, kNeverStop, kSeparatorWindow),
            (SeparatorResult{"[img:", "]", 2, 2, kSeparatorWindow}));

  // References written without markers count only the empty pair, which
  // then outnumbers the bracketed ones.
  const SeparatorResult mixed = AnalyzeSeparators(
      files, {{0, 0, 7, 16}, {0, 1, 5, 10}, {0, 2, 3, 8}, {0, 3, 0, 5}}, kNeverStop, 48);
  EXPECT_EQ(mixed.left, "");
  EXPECT_EQ(mixed.right, "");
  EXPECT_EQ(mixed.count, 4);

  // Nothing counted: empty markers.
  EXPECT_EQ(AnalyzeSeparators(files, {}, kNeverStop, 48), (SeparatorResult{"", "", 0, 0, 48}));
  EXPECT_EQ(AnalyzeSeparators(
                files, spans, [] { return true; }, 48)
                .count,
            0);
}

TEST(SeparatorAnalysisTest, EqualCountsGoToBothMarkersThenLength) {
  std::vector<FileData> files(1);
  files[0].lines = {"<<x>>"};
  const SeparatorResult result = AnalyzeSeparators(files, {{0, 0, 2, 3}}, kNeverStop, 48);
  EXPECT_EQ(result.left, "<<");
  EXPECT_EQ(result.right, ">>");
  // The window limits what is seen.
  files[0].lines = {"key=" + std::string(10, ' ') + "x"};
  EXPECT_EQ(AnalyzeSeparators(files, {{0, 0, 14, 15}}, kNeverStop, 5).left, "");
  EXPECT_EQ(AnalyzeSeparators(files, {{0, 0, 14, 15}}, kNeverStop, 48).left, "key=");
}

}  // namespace
}  // namespace quorvane
