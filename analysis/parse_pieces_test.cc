/*
 * Tests the piece cutting in two ways. A table lists texts with the byte offsets where repeated
 * ParsePieceEnd calls must cut. A second test compares the tagger's words over whole texts with
 * the words the MeCab command gives for the same texts fed as lines split at those cuts.
 */
#include "analysis/parse_pieces.h"

#include <gtest/gtest.h>
#include <mecab.h>

#include <string>
#include <vector>

#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "analysis/testing/mecab_program_folder.h"

namespace quorvane {
namespace {

using testing::MecabProgramFolder;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The byte offsets where the text is cut.
std::vector<std::size_t> Cuts(const std::string& text) {
  std::vector<std::size_t> cuts;
  // Each returned end becomes the next start; an end equal to the size is the text's end, not a
  // cut, so the loop stops there.
  for (std::size_t start = 0; (start = ParsePieceEnd(text, start)) < text.size();) {
    cuts.push_back(start);
  }
  return cuts;
}

// Offsets are in bytes. Katakana here take three bytes each, so 257 of them are cut at 768. A pair
// of 1 and full-width 1 is four bytes, so n pairs hold 512 digits of one class; the first cut
// falls after 256 of them, at 128 pairs or byte 512.
TEST(ParsePiecesTest, OnlyRunsOfOneClassLongerThanTheLimitAreCut) {
  const std::size_t n = kMaxRunCharacters;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> cuts;
  } cases[] = {
      {"empty", "", {}},
      {"ordinary text", "今日は東京の友達とラーメンを食べました。Tom と 3 時に会った。", {}},
      {"a run of exactly the limit", Repeat("ア", n), {}},
      {"one character more", Repeat("ア", n + 1), {3 * n}},
      {"long-vowel marks and half-width forms are katakana", Repeat("ーｱ", n), {3 * n}},
      {"three pieces of letters", Repeat("a", 2 * n + 5), {n, 2 * n}},
      {"the run counts from its own start", "犬" + Repeat("1", n + 1), {3 + n}},
      {"alternating classes never make a run", Repeat("あア", n), {}},
      {"full-width and ASCII digits are one class", Repeat("1１", n), {n / 2 * 4}},
      {"other characters are one class", Repeat("αб", n), {n / 2 * 4}},
      {"spaces", Repeat(" \t", n), {n}},
      {"invalid bytes count as other characters", Repeat("\xFF", n + 1), {n}},
      {"a cut falls between characters", "\xE3" + Repeat("あ", n + 1), {1 + 3 * n}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cuts(c.text), c.cuts);
  }
}

struct Word {
  std::string surface;
  std::string feature;
  bool operator==(const Word&) const = default;
};

// The words of one parse, checking that it has one start and one end node
// around them and that the surfaces lie end to end in the text (blanks
// between).
std::vector<Word> WordsOf(MeCab::Tagger& tagger, const std::string& text) {
  std::vector<Word> words;
  int starts = 0, ends = 0;
  std::size_t offset = 0;
  // A single BOS before any word and a single EOS are required, so a text that is cut must still
  // come back as one parse.
  ForEachNode(tagger, text, [&](const MeCab::Node& node) {
    if (node.stat == MECAB_BOS_NODE) {
      EXPECT_TRUE(words.empty());
      ++starts;
      return true;
    }
    if (node.stat == MECAB_EOS_NODE) {
      ++ends;
      return true;
    }
    // surface points into the buffer of text, so the difference is a byte offset. Each word must
    // start at the first non-space byte after the last one, so only spaces are ever skipped and
    // nothing is read twice.
    const std::size_t at = static_cast<std::size_t>(node.surface - text.data());
    EXPECT_GE(at, offset);
    EXPECT_EQ(text.find_first_not_of(" ", offset), at);
    offset = at + node.length;
    words.push_back({std::string(node.surface, node.length), node.feature});
    return true;
  });
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  return words;
}

// The command's words of the text cut into lines at `cuts`.
std::vector<Word> OracleWords(const MecabProgramFolder& program, const std::string& text) {
  std::string lines;
  std::size_t start = 0;
  for (const std::size_t cut : Cuts(text)) {
    // The newlines make the command parse each piece as its own line, and the tagger's words must
    // equal that result.
    lines += text.substr(start, cut - start) + "\n";
    start = cut;
  }
  lines += text.substr(start);
  std::vector<Word> words;
  for (const auto& line : program.RunCommand(lines)) {
    for (const auto& node : line) words.push_back({node.surface, node.feature});
  }
  return words;
}

TEST(ParsePiecesTest, WordsEqualTheCommandsOnOrdinaryTextAndOnEachPiece) {
  MecabProgramFolder program;
  MecabTagger tagger = CreateMecabTagger(program.base());
  ASSERT_TRUE(tagger);
  const std::string ordinary =
      "今日は駅前の喫茶店でコーヒーを飲みました。とても楽しかった。Visual Studio で"
      "新しいプロジェクトを始めた。明日も頑張ろう。";
  const std::string texts[] = {
      ordinary,
      ordinary + Repeat("アイウエオカキクケコ", 70) + ordinary,
      ordinary + Repeat("a", 600) + " " + Repeat("あいう", 200) + ordinary,
      Repeat("１２３", 100) + "円の" + Repeat("漢字", 300),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const std::vector<Word> ours = WordsOf(*tagger, text);
    // The command's words serve as the reference, so a texts entry whose words differ points to a
    // cut that changed the parse.
    EXPECT_EQ(ours, OracleWords(program, text));
    EXPECT_FALSE(ours.empty());
  }
  // Ordinary text must stay one piece, so the first text also checks that parsing is unchanged
  // where nothing is cut.
  EXPECT_TRUE(Cuts(ordinary).empty());
}

}  // namespace
}  // namespace quorvane
