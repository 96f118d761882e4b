#include "analysis/page_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/mecab_node.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bench/sample_text.h"
#include "common/japanese_char_class.h"
#include "common/string_util.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

using testing::MecabProgramFolder;
using CommandNode = MecabProgramFolder::CommandNode;

// Texts without line breaks: the command tags line by line, the two
// whole-text functions the text at once.
const std::u16string kTexts[] = {
    u"今日は東京駅で友達と待ち合わせをして、新しいカフェでコーヒーを飲んだ。"
    u"山田さんは日記を書くのが好きだ。彼は毎日散歩する。",
    u"ＶＥＬＭＯＲＡのﾃﾞｰﾀを Python で解析した。Tokyo Tower と富士山の写真を"
    u"撮影。2024年12月12日、晴れ。お茶とお菓子。",
    u"国際連合安全保障理事会常任理事国会議。株式会社ヴェルモラ東京支店。"
    u"あいうえお。ア、イ、ウ。犬と猫と鳥。これは私のです。",
};

std::vector<std::string> Fields(const std::string& feature) { return Split(feature, ","); }

// The command's nodes of a text that has no line break.
std::vector<CommandNode> CommandNodes(const MecabProgramFolder& program,
                                      const std::u16string& text) {
  std::vector<std::vector<CommandNode>> lines = program.RunCommand(WideToUtf8(text));
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::vector<CommandNode>() : lines[0];
}

std::vector<WordCount> ExpectedNounCounts(const std::vector<CommandNode>& nodes) {
  std::vector<WordCount> counts;
  for (const CommandNode& node : nodes) {
    const std::vector<std::string> fields = Fields(node.feature);
    if (fields.size() < 7 || fields[0] != "名詞") continue;
    if (fields[1] != "一般" && fields[1] != "固有名詞" && fields[1] != "サ変接続") continue;
    const std::u16string word = Utf8ToWide(fields[6]);
    if (fields[6] == "*" || word.size() > 16) continue;
    bool found = false;
    for (WordCount& count : counts) {
      if (count.word == word) {
        ++count.count;
        found = true;
        break;
      }
    }
    if (!found && !(IsSingleJapaneseChar(word) && IsAllKana(word))) counts.push_back({word, 1});
  }
  return counts;
}

std::vector<std::u16string> ExpectedHtmlWords(const std::vector<CommandNode>& nodes) {
  std::vector<std::u16string> words;
  for (const CommandNode& node : nodes) {
    const std::vector<std::string> fields = Fields(node.feature);
    if (fields.size() < 7 || fields[0] != "名詞" || fields[6] == "*") continue;
    const std::u16string word = Utf8ToWide(fields[6]);
    if (word.size() <= 1) continue;
    bool found = false;
    for (const std::u16string& seen : words) found = found || seen == word;
    if (!found) words.push_back(word);
  }
  return words;
}

class PageWordsTest : public ::testing::Test {
 protected:
  MecabProgramFolder program_;
};

TEST_F(PageWordsTest, NounCountsEqualTheCommandsNouns) {
  std::u16string all;
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(WideToUtf8(text));
    const std::vector<WordCount> counts = GetNounAndAppearCount(text, program_.base());
    EXPECT_FALSE(counts.empty());
    EXPECT_EQ(counts, ExpectedNounCounts(CommandNodes(program_, TextForNounCount(text))));
    all += text;
  }
  // A text above the command's default 8192-byte line.
  std::u16string long_text;
  while (long_text.size() < 12000) long_text += all;
  EXPECT_EQ(GetNounAndAppearCount(long_text, program_.base()),
            ExpectedNounCounts(CommandNodes(program_, TextForNounCount(long_text))));
}

// A text of many lines is tagged as one sentence, as before: the command
// does the same with each line feed made a tab (both are white space to the
// dictionary, read alike). Tagging each line alone would count other nouns
// (a noun at the start of a line, read as a suffix of the line before).
TEST_F(PageWordsTest, NounCountsOfManyLinesEqualTheCommandsOnOneLine) {
  std::string lines = bench::SampleText(2026).Text(200 * 1024, 8000);
  lines += "\nTom と雨の日に\r\n\n  雨の日は家で\n";
  const std::u16string text = Utf8ToWide(lines);
  const std::vector<WordCount> counts = GetNounAndAppearCount(text, program_.base());
  std::u16string one_line = TextForNounCount(text);
  std::replace(one_line.begin(), one_line.end(), u'\n', u'\t');
  EXPECT_EQ(counts, ExpectedNounCounts(CommandNodes(program_, one_line)));

  std::vector<CommandNode> by_line;
  for (const auto& line : program_.RunCommand(WideToUtf8(TextForNounCount(text)))) {
    by_line.insert(by_line.end(), line.begin(), line.end());
  }
  EXPECT_NE(counts, ExpectedNounCounts(by_line));
}

TEST_F(PageWordsTest, HtmlWordsEqualTheCommandsNouns) {
  for (const std::u16string& text : kTexts) {
    const std::u16string html = u"<p class=\"a>b\">" + text + u"</p><span>東京</span><br>" + text;
    const CharList chars = SplitIntoChars(html);
    EXPECT_EQ(GetWordsFromHtml(chars, program_.base()),
              ExpectedHtmlWords(CommandNodes(program_, TextForHtmlWords(chars))));
  }
}

TEST_F(PageWordsTest, WordListLinesEqualTheCommandsLines) {
  const std::u16string text =
      std::u16string(kTexts[0]) + u"\n\n" + kTexts[1] + u"\r\n" + kTexts[2] + u"\nＡＢＣ and ﾃﾞｰﾀ";
  const std::vector<std::vector<WordNode>> lines = GetWordList(text, program_.base());
  const std::vector<std::vector<CommandNode>> expected = program_.RunCommand(WideToUtf8(text));
  ASSERT_EQ(lines.size(), 5u);
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<WordNode> words;
    for (const CommandNode& node : expected[i]) {
      words.push_back({Utf8ToWide(node.surface), Utf8ToWide(Fields(node.feature)[0])});
    }
    EXPECT_EQ(lines[i], words) << "line " << i;
  }
  EXPECT_TRUE(lines[1].empty());
}

struct TextForHtmlCase {
  std::u16string html;
  std::u16string text;
};

TEST(TextForHtmlWordsTest, TagsBecomeBlanksUnlessInline) {
  const TextForHtmlCase cases[] = {
      {u"山</p>川", u"山 川"},
      {u"山</span>川", u"山川"},
      {u"山<B>川</B>", u"山川"},
      {u"山<div title='a>b'>川", u"山 川"},
      // No tag: an unclosed "<" stays text.
      {u"山<川", u"山<川"},
      {u"ＡＢ<br/>ｶﾞ", u"ａｂ ガ"},
  };
  for (const TextForHtmlCase& c : cases) {
    EXPECT_EQ(TextForHtmlWords(SplitIntoChars(c.html)), c.text) << WideToUtf8(c.html);
  }
  // Elements are taken whole, a longer element being plain text.
  EXPECT_EQ(TextForHtmlWords({u"山", u"<p>", u"川"}), u"山<p>川");
  // Escaped quotes that never close: every "<" starts no tag, in one pass.
  std::u16string quotes;
  for (int i = 0; i < 200000; ++i) quotes += u"<\\'";
  EXPECT_EQ(TextForHtmlWords(SplitIntoChars(quotes)), quotes);
}

TEST_F(PageWordsTest, EdgeCases) {
  const std::string base = program_.base();
  // One noun three times: one record, where it first appeared.
  EXPECT_EQ(GetNounAndAppearCount(u"猫。犬と犬と犬。", base),
            (std::vector<WordCount>{{u"猫", 1}, {u"犬", 3}}));
  // Single kana are never listed; a single kanji is.
  EXPECT_EQ(GetNounAndAppearCount(u"ゐと犬", base), (std::vector<WordCount>{{u"犬", 1}}));

  // A closing paragraph between two words parts them; a closing span joins.
  EXPECT_EQ(GetWordsFromHtml(SplitIntoChars(u"東</p>京都"), base),
            (std::vector<std::u16string>{u"京都"}));
  EXPECT_EQ(GetWordsFromHtml(SplitIntoChars(u"東</span>京都"), base),
            (std::vector<std::u16string>{u"東京"}));
  // Pronouns are words of an HTML text.
  EXPECT_EQ(GetWordsFromHtml(SplitIntoChars(u"これは私の東京"), base),
            (std::vector<std::u16string>{u"これ", u"東京"}));

  EXPECT_EQ(GetWordList(u"", base).size(), 1u);
  EXPECT_TRUE(GetWordList(u"", base)[0].empty());
  EXPECT_EQ(GetWordList(u"犬\n猫", base),
            (std::vector<std::vector<WordNode>>{{{u"犬", u"名詞"}}, {{u"猫", u"名詞"}}}));
}

TEST_F(PageWordsTest, ProperNounsUpToSixteenUnits) {
  // Two proper nouns of the user dictionary, of 16 and 17 units.
  program_.AddUserDictionary(
      "ヴェルモラヴェルモラヴェルモラ島,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,"
      "ヴェルモラヴェルモラヴェルモラ島,ヴ,ヴ\n"
      "ヴェルモラヴェルモラヴェルモラ諸島,1285,1285,3000,名詞,固有名詞,地域,一般,*,*,"
      "ヴェルモラヴェルモラヴェルモラ諸島,ヴ,ヴ\n");
  const std::u16string sixteen = u"ヴェルモラヴェルモラヴェルモラ島";
  const std::u16string seventeen = u"ヴェルモラヴェルモラヴェルモラ諸島";
  ASSERT_EQ(sixteen.size(), 16u);
  ASSERT_EQ(seventeen.size(), 17u);
  EXPECT_EQ(GetNounAndAppearCount(sixteen + u"と" + seventeen + u"と" + sixteen, program_.base()),
            (std::vector<WordCount>{{sixteen, 2}}));
}

TEST(PageWordsWithoutTaggerTest, EmptyResults) {
  MecabProgramFolder lacking_dicrc("program", testing::kUtf8Dictionary, "dicrc");
  for (const std::string& base :
       {lacking_dicrc.base(), std::string("/nonexistent/"), std::string()}) {
    EXPECT_TRUE(GetNounAndAppearCount(u"東京", base).empty());
    EXPECT_TRUE(GetWordsFromHtml(SplitIntoChars(u"東京"), base).empty());
    EXPECT_TRUE(GetWordList(u"東京", base).empty());
  }
}

}  // namespace
}  // namespace quorvane
