/*
 * Tests the compound builders against a real MeCab tagger that uses a user dictionary of test
 * nouns, then tests the pure filters without a tagger. The suite sets up the program folder once,
 * and each test creates its own tagger in SetUp. Parse, EveryStart and Chains wrap
 * ParseCompoundNodes and the two builders with steps that never stop early, so the expectations
 * show the builders' own stopping rules. The position test compares node offsets with the surfaces
 * that the command-line program reports for the same text.
 */
#include "analysis/word_compounds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/mecab_tagger.h"
#include "analysis/testing/mecab_program_folder.h"
#include "analysis/testing/word_diary.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::u16string>;
using testing::MecabProgramFolder;

class WordCompoundsTest : public ::testing::Test {
 protected:
  // The folder and its user dictionary are built once for the whole suite and shared by every
  // test. TearDownTestSuite deletes it.
  static void SetUpTestSuite() {
    program_ = new MecabProgramFolder();
    program_->AddUserDictionary(testing::kWordTestNouns);
  }
  static void TearDownTestSuite() { delete program_; }
  void SetUp() override {
    // Each test gets a fresh tagger from the shared folder. The ASSERT ends the test at once if
    // creation fails.
    tagger_ = CreateMecabTagger(program_->base());
    ASSERT_TRUE(tagger_);
  }

  std::vector<CompoundNode> Parse(const std::string& text,
                                  PronounRule pronouns = PronounRule::kExcluded) {
    // The default kExcluded is the pronoun rule that the word-graph task uses.
    return ParseCompoundNodes(*tagger_, text, pronouns);
  }

  Texts EveryStart(const std::string& text) {
    Texts compounds;
    ForEveryStartCompound(
        Parse(text),
        [&](std::u16string& compound, std::u16string_view separator, const CompoundNode& node,
            bool /*first*/) {
          // ForEveryStartCompound hands over the compound but never grows it, so the step appends
          // the separator and the piece itself. Returning true and a stop that never fires make
          // every start run to the end of its noun run.
          compound += separator;
          compound += *node.piece;
          compounds.push_back(compound);
          return true;
        },
        [] { return false; });
    return compounds;
  }

  // Chains with the word graph's step (no length limit) or the recent tags'
  // (a Latin candidate ends its chain).
  Texts Chains(const std::string& text, bool latin_alone = false) {
    Texts chains;
    ForEachChainCompound(
        Parse(text),
        [&](const std::u16string& candidate) {
          // With latin_alone, an all-ASCII candidate such as "Visual" is taken and ends its chain,
          // so "Visual Studio" splits into two chains. Otherwise every candidate is taken and only
          // the builder's own rules end a chain.
          return latin_alone && IsAsciiLetters(candidate) ? ChainStep::kTakeAndEnd
                                                          : ChainStep::kTake;
        },
        [&](const std::u16string& chain, std::uint64_t) { chains.push_back(chain); });
    return chains;
  }

  // Static so that SetUpTestSuite can build the folder once for all tests.
  static MecabProgramFolder* program_;
  MecabTagger tagger_;
};

MecabProgramFolder* WordCompoundsTest::program_ = nullptr;

TEST_F(WordCompoundsTest, EveryStartAndChainCompoundsOfTwoNouns) {
  // Starts at the boundary nodes give nothing because those nodes have no piece. Each start yields
  // its growing prefixes, so the first noun gives two compounds and the second gives one.
  EXPECT_EQ(EveryStart("トキオガクエン"), (Texts{u"東京", u"東京大学", u"大学"}));
  EXPECT_EQ(Chains("トキオガクエン"), Texts{u"東京大学"});
  // A blank goes before "Studio" only because the compound is already non-empty and the piece is
  // Latin; the first piece gets none.
  EXPECT_EQ(EveryStart("ヴィジュスタジ"), (Texts{u"Visual", u"Visual Studio", u"Studio"}));
  EXPECT_EQ(Chains("ヴィジュスタジ"), Texts{u"Visual Studio"});
  EXPECT_EQ(Chains("ヴィジュスタジ", /*latin_alone=*/true), (Texts{u"Visual", u"Studio"}));
  // Two runs; the chain starts again after the run that ended it.
  EXPECT_EQ(Chains("トキオガクエンの犬と猫"), (Texts{u"東京大学", u"犬", u"猫"}));
}

TEST_F(WordCompoundsTest, MasksPronounsAndKanaEndChains) {
  // The all-dash node ends the first chain and has no piece, so the walk restarts after it and
  // emits the two halves separately.
  EXPECT_EQ(Chains("トキオ---ガクエン"), (Texts{u"東京", u"大学"}));
  // A pronoun is no noun for the chains; it is for related words.
  EXPECT_EQ(Chains("私犬"), Texts{u"犬"});
  const std::vector<CompoundNode> with_pronouns = Parse("私", PronounRule::kIncluded);
  // The start node, 私 and the end node.
  ASSERT_EQ(with_pronouns.size(), 3u);
  EXPECT_EQ(with_pronouns[1].piece, u"私");
  // With the default kExcluded the same node has no piece.
  EXPECT_FALSE(Parse("私")[1].piece.has_value());
}

TEST_F(WordCompoundsTest, PositionsAreByteOffsetsAgainstTheCommand) {
  // Single, double and tab white space check that the gaps before a word count toward its
  // position.
  const std::string text = "犬 と  猫\tの トキオ";
  const std::vector<CompoundNode> nodes = Parse(text);
  const auto command = program_->RunCommand(text);
  ASSERT_EQ(command.size(), 1u);
  ASSERT_EQ(nodes.size(), command[0].size() + 2);  // with the start and end nodes
  std::size_t end_of_previous = 0;
  for (std::size_t i = 0; i < command[0].size(); ++i) {
    // The search starts at the previous surface's end, so each surface is matched after the one
    // before it, even when a surface repeats.
    const std::size_t at = text.find(command[0][i].surface, end_of_previous);
    ASSERT_NE(at, std::string::npos);
    // The white space before a word counts to the word.
    EXPECT_EQ(nodes[i + 1].position, end_of_previous) << command[0][i].surface;
    end_of_previous = at + command[0][i].surface.size();
  }
  EXPECT_TRUE(nodes.front().boundary);
  EXPECT_TRUE(nodes.back().boundary);
  // The end node's surface is empty, so it ends any chain that reaches it.
  EXPECT_TRUE(nodes.back().ends_chain);
}

TEST(WordFiltersTest, EmittedChains) {
  // Full-width digits count as digits, and "12a" is kept because it is not all digits. Katakana is
  // never short-dropped, unlike hiragana and Latin letters.
  const std::pair<std::u16string, bool> cases[] = {
      {u"", false},   {u"123", false}, {u"１２", false}, {u"ねこ", false}, {u"ねこだ", true},
      {u"ab", false}, {u"abc", true},  {u"犬", true},    {u"ネコ", true},  {u"12a", true},
  };
  for (const auto& [chain, emitted] : cases) EXPECT_EQ(IsEmittedChain(chain), emitted);
}

TEST(WordFiltersTest, ContainmentEitherWay) {
  const Texts chosen = {u"日本", u"東京都"};
  EXPECT_TRUE(OverlapsChosenWord(u"日本語", chosen));
  EXPECT_TRUE(OverlapsChosenWord(u"東京", chosen));
  EXPECT_TRUE(OverlapsChosenWord(u"日本", chosen));
  // An empty word is found in every string, so any non-empty chosen list matches it.
  EXPECT_TRUE(OverlapsChosenWord(u"", chosen));
  EXPECT_TRUE(OverlapsChosenWord(u"京都", chosen));  // inside 東京都
  EXPECT_FALSE(OverlapsChosenWord(u"大阪", chosen));
  // With nothing chosen, any_of is false for every word.
  EXPECT_FALSE(OverlapsChosenWord(u"日本", {}));
  // Case-sensitive.
  EXPECT_FALSE(OverlapsChosenWord(u"Tokyo", {u"tokyo"}));
}

TEST(WordFiltersTest, LengthLimits) {
  // Equal lengths do not exceed the limit. Limit 0 still admits length 0, while -1 rejects even an
  // empty word.
  EXPECT_FALSE(IsLongerThan(3, 3));
  EXPECT_TRUE(IsLongerThan(4, 3));
  EXPECT_TRUE(IsLongerThan(0, -1));
  EXPECT_FALSE(IsLongerThan(0, 0));
}

}  // namespace
}  // namespace quorvane
