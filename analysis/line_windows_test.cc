/*
 * Checks that ParseInLineWindows gives, node for node, what one parse of the whole text gives.
 * Each node is recorded as a Seen value, its surface turned into an offset in the text, so nodes
 * from different parses compare with ==. WholeParse is the reference and Windowed runs the code
 * under test. LineParses shows that cutting at line feeds alone gives other words. The tests run
 * fixed and random texts with windows from one byte up, and read WindowCounts to confirm that
 * windows, retries and whole-text fallbacks actually happen.
 */
#include "analysis/line_windows.h"

#include <gtest/gtest.h>
#include <mecab.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bench/sample_text.h"

namespace quorvane {
namespace {

using testing::MecabProgramFolder;

// What a visitor can read of a node, its surface as an offset in the text.
struct Seen {
  std::size_t offset;
  std::size_t length;
  std::size_t rlength;
  int stat;
  // The feature is copied, since a node and its strings live only until the next parse.
  std::string feature;
  bool operator==(const Seen&) const = default;
};

Seen SeenOf(const MeCab::Node& node, const std::string& text) {
  // Every parse here is given a pointer into `text`, so this offset is comparable across whole,
  // windowed and line-by-line parses.
  return {static_cast<std::size_t>(node.surface - text.data()), node.length, node.rlength,
          node.stat, node.feature};
}

// The analyser's own parse of the whole text as one sentence.
std::vector<Seen> WholeParse(MeCab::Tagger& tagger, const std::string& text) {
  std::vector<Seen> seen;
  for (const MeCab::Node* node = tagger.parseToNode(text.data(), text.size()); node != nullptr;
       node = node->next) {
    seen.push_back(SeenOf(*node, text));
  }
  return seen;
}

// Each line parsed on its own, as the `mecab` command reads a file.
std::vector<Seen> LineParses(MeCab::Tagger& tagger, const std::string& text) {
  std::vector<Seen> seen;
  // `<=` also parses the empty piece after a final line feed: for "a\n" (size 2) the pieces are
  // "a" and "", and the loop ends when start reaches 3.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    for (const MeCab::Node* node = tagger.parseToNode(text.data() + start, end - start);
         node != nullptr; node = node->next) {
      // Each line has its own start and end nodes, so only words are kept; the caller compares
      // against the whole parse with its boundary nodes removed.
      if (node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE) {
        seen.push_back(SeenOf(*node, text));
      }
    }
    start = end + 1;
  }
  return seen;
}

std::vector<Seen> Windowed(MeCab::Tagger& tagger, const std::string& text, std::size_t window_bytes,
                           WindowCounts* counts) {
  // A fresh lattice per call, so nothing from an earlier run is left in it.
  std::unique_ptr<MeCab::Lattice> lattice(MeCab::createLattice());
  std::vector<Seen> seen;
  // A failed walk is reported here, but the nodes seen so far are still returned and compared.
  EXPECT_TRUE(ParseInLineWindows(
      tagger, *lattice, text, window_bytes,
      [&](const MeCab::Node& node) {
        seen.push_back(SeenOf(node, text));
        return true;
      },
      counts));
  return seen;
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

class LineWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tagger_); }
  MecabProgramFolder program_;
  // program_ is declared before tagger_, so the folder exists when its base() is read here.
  MecabTagger tagger_ = CreateMecabTagger(program_.base());
};

TEST_F(LineWindowsTest, NodesEqualOneParseOfTheWholeText) {
  const std::string diary = bench::SampleText(2026).Text(200 * 1024, 8000);
  const struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"the benchmark's diary text", diary},
      {"a name and a noun chosen by the line before",
       Lines({"久しぶりに公園を散歩しました。", "Tom と映画を見ました。", "雨の日に本を読みました",
              "雨の日は家で料理を作りました"})},
      {"lines that end in the middle of a sentence",
       Lines({"朝から東京の友達と", "ラーメンを", "食べました", "が", "少し疲れた", "。"})},
      {"line breaks of every kind, blank lines and blanks at the ends",
       "今日は\r\n晴れ。 \n\n\n  明日は\r雨\t\n \n です\n\n"},
      {"no line break at the end",
       Lines({"日記を書きました。", "また行きたい"}) + "明日も頑張ろう"},
      {"only line breaks and blanks", "\n \n\t\n\n"},
      {"symbols and digits at the cuts", Lines({"3時に", "「写真」を", "撮りました！", "1", "２"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Seen> whole = WholeParse(*tagger_, c.text);
    // With 1024, a short case has no line feed at or after byte 1024, so ParseInLineWindows parses
    // it whole at once; a window of 1 ends at the next line feed.
    for (std::size_t window_bytes : {1, 16, 100, 1024}) {
      SCOPED_TRACE(window_bytes);
      WindowCounts counts;
      EXPECT_EQ(Windowed(*tagger_, c.text, window_bytes, &counts), whole);
      if (c.text == diary) {
        // More than one window per 8000 bytes, with no fallback, shows the diary really was cut
        // into windows.
        EXPECT_GT(counts.windows, diary.size() / 8000);
        EXPECT_FALSE(counts.whole);
      }
    }
  }
}

// Line feeds in the middle of sentences (and blanks before some), windows
// of every size: windows that fail their check are parsed again from
// earlier starts, and some texts end parsed at once; every text gives the
// nodes of one parse.
TEST_F(LineWindowsTest, LineFeedsAnywhereGiveTheWholeParse) {
  // A fixed seed, so the inserted feeds and window sizes are the same on every run.
  std::mt19937 random(2);
  std::size_t retries = 0;
  std::size_t finished_at_once = 0;
  for (int seed = 0; seed < 300; ++seed) {
    const std::string sentences = bench::SampleText(seed).Text(3000, 400);
    std::string text;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
      text += sentences[i];
      // A UTF-8 continuation byte has top bits 10 (0x80 under mask 0xC0); for あ (E3 81 82), E3 is
      // followed by 81 and does not end a character, so feeds never split one.
      const bool character_ends = i + 1 == sentences.size() ||
                                  (static_cast<unsigned char>(sentences[i + 1]) & 0xC0) != 0x80;
      // About one character end in twelve gets a feed, a third of those with a blank before it.
      if (character_ends && random() % 12 == 0) text += random() % 3 == 0 ? " \n" : "\n";
    }
    SCOPED_TRACE(text);
    WindowCounts counts;
    // The window size is 1 to 64 bytes, never 0.
    ASSERT_EQ(Windowed(*tagger_, text, 1 + random() % 64, &counts), WholeParse(*tagger_, text));
    retries += counts.retries;
    // windows > 0 counts only texts that fell back after windows were tried, not those parsed
    // whole from the outset.
    if (counts.whole && counts.windows > 0) ++finished_at_once;
  }
  // Over 300 texts, both the retry path and the fallback path must run at least once for the
  // equality above to cover them.
  EXPECT_GT(retries, 0u);
  EXPECT_GT(finished_at_once, 0u);
}

// Without the checks, cutting at line breaks changes words: the test texts
// hold such cuts.
TEST_F(LineWindowsTest, ParsingLineByLineDiffersOnTheTestTexts) {
  const std::string text = Lines({"Tom と映画を見ました。", "雨の日に本を読みました"});
  std::vector<Seen> words;
  for (const Seen& seen : WholeParse(*tagger_, text)) {
    if (seen.stat != MECAB_BOS_NODE && seen.stat != MECAB_EOS_NODE) words.push_back(seen);
  }
  // This text must cut differently line by line, so the equality tests above prove the checks
  // matter.
  EXPECT_NE(LineParses(*tagger_, text), words);
}

TEST_F(LineWindowsTest, TheVisitorStopsTheWalk) {
  const std::string text = bench::SampleText(7).Text(20 * 1024, 500);
  std::unique_ptr<MeCab::Lattice> lattice(MeCab::createLattice());
  std::size_t visited = 0;
  // The visitor returns false on its 3000th call; the walk must report that and make no further
  // call, which the exact count checks.
  EXPECT_FALSE(ParseInLineWindows(*tagger_, *lattice, text, 100,
                                  [&](const MeCab::Node&) { return ++visited < 3000; }));
  EXPECT_EQ(visited, 3000u);
}

// The function every analysis uses: pieces and windows together.
TEST_F(LineWindowsTest, ForEachNodeGivesTheWholeParseOfAMultiLineText) {
  const std::string text = bench::SampleText(99).Text(64 * 1024, 3000);
  std::vector<Seen> seen;
  ForEachNode(*tagger_, text, [&](const MeCab::Node& node) {
    seen.push_back(SeenOf(node, text));
    return true;
  });
  EXPECT_EQ(seen, WholeParse(*tagger_, text));
}

}  // namespace
}  // namespace quorvane
