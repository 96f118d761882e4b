// The page's word-analysis and regular-expression functions from real
// JavaScript, with the real dictionary in a program folder laid out like the
// build's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/page_words.h"
#include "analysis/testing/category_database.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bridge/testing/diary_script_fixture.h"
#include "common/exe_folder.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

using testing::JsString;
using testing::MecabProgramFolder;

class TextAnalysisScriptTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    SetExeFolder(program_.base());
    Run("var mecab = " + JsString(program_.base()) + ";");
  }
  void TearDown() override {
    DiaryScriptTest::TearDown();
    SetExeFolder("");
  }

  MecabProgramFolder program_;
};

struct RegexCase {
  const char* arguments;
  const char* match;  // JSON of App_Regex's answer
  const char* test;   // App_RegexTest's answer
};

TEST_F(TextAnalysisScriptTest, RegexMatchAndTest) {
  const RegexCase cases[] = {
      {"'Diary 2024', '[0-9]+', false", "\"2024\"", "true"},
      {"'Diary 2024', '^Diary', false", "\"Diary\"", "true"},
      {"'My Diary', '^Diary', false", "null", "false"},
      {"'Diary', 'diary', true", "\"Diary\"", "true"},
      {"'Diary', 'diary', false", "null", "false"},
      {"'Diary', '(', false", "null", "false"},
      {"'abc', 'x*', false", "\"\"", "true"},
      // No line mode: "." takes a line break, "$" is the end of the text.
      {"'a\\nb', 'a.b$', false", "\"a\\nb\"", "true"},
      {"'a\\nb', 'a$', false", "null", "false"},
      // UTF-8 bytes: "." is one byte, half a character reads as U+FFFD.
      {"'日記', '.', false", "\"\uFFFD\"", "true"},
      {"'日記です', '記.*', false", "\"記です\"", "true"},
      // The text ends at a NUL, as the engine reads it.
      {"'a\\u0000b', 'b', false", "null", "false"},
  };
  for (const RegexCase& c : cases) {
    const std::string arguments = c.arguments;
    EXPECT_EQ(Json("App_Regex(" + arguments + ")"), c.match) << arguments;
    EXPECT_EQ(Run("App_RegexTest(" + arguments + ")"), c.test) << arguments;
  }
}

TEST_F(TextAnalysisScriptTest, IgnorableTagsAlwaysTheSame) {
  const std::string names =
      R"(["span","font","b","i","u","s","strike","big","small","em","strong","basefont","tt"])";
  EXPECT_EQ(Json("App_GetIgnorableTags()"), names);
  EXPECT_EQ(Json("App_GetIgnorableTags(1, 'x')"), names);
}

TEST_F(TextAnalysisScriptTest, WordFunctions) {
  EXPECT_EQ(Json("App_GetNounAndAppearCount('犬と猫と犬', mecab)"),
            R"([{"word":"犬","count":2},{"word":"猫","count":1}])");
  // Lines are cut at LF; a last LF leaves no empty line after it.
  EXPECT_EQ(Json("App_GetWordList('\\n犬\\n', mecab)"),
            R"([[],[{"word":"犬","partOfSpeech":"名詞"}]])");
  // Elements that are not strings drop out of the character list.
  EXPECT_EQ(Json("App_GetWordsFromHTML(['東', 5, '<', '/', 'p', '>', null, '京', '都'], mecab)"),
            R"(["京都"])");
  EXPECT_EQ(Json("App_GetWordsFromHTML(['東', {}, '京', '都'], mecab)"), R"(["東京"])");
  EXPECT_EQ(Json("App_GetWordsFromHTML('東京'.split(''), mecab)"), R"(["東京"])");

  // No files, or a folder without its "/": empty arrays.
  for (const std::string folder : {"'/nonexistent/'", "mecab.slice(0, -1)", "''"}) {
    EXPECT_EQ(Json("App_GetNounAndAppearCount('犬', " + folder + ")"), "[]") << folder;
    EXPECT_EQ(Json("App_GetWordList('犬', " + folder + ")"), "[]") << folder;
    EXPECT_EQ(Json("App_GetWordsFromHTML(['犬', '猫'], " + folder + ")"), "[]") << folder;
  }
}

// The JSON of GetWordList's answer, as JSON.stringify writes it.
std::string WordListJson(std::u16string_view text, const std::string& base) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const std::vector<WordNode>& line : GetWordList(text, base)) {
    nlohmann::ordered_json& words = lines.emplace_back(nlohmann::ordered_json::array());
    for (const WordNode& node : line) {
      words.push_back({{"word", WideToUtf8(node.word)},
                       {"partOfSpeech", WideToUtf8(node.partOfSpeech)}});
    }
  }
  return lines.dump();
}

// Every word of every line, as the analysis gives them, whatever the page
// did to the built-ins that make the records.
TEST_F(TextAnalysisScriptTest, WordListOfManyLines) {
  const std::u16string text =
      u"今日は東京へ行きました。\r\n\n😀 Diary 2024、ｶﾀｶﾅと𠮷野家。\n\n\"quoted\" \\ tab\there\n"
      u"猫が好き";
  const std::string expected = WordListJson(text, program_.base());
  ASSERT_GT(expected.size(), 200u);
  const std::string call = "App_GetWordList(" + JsString(WideToUtf8(text)) + ", mecab)";
  EXPECT_EQ(Json(call), expected);
  Run("String.prototype.substring = function () { return 'X'; };"
      "Object.defineProperty(Array.prototype, '0', {set: function () {}, configurable: true});"
      "Object.defineProperty(Object.prototype, 'word', {set: function () {}, configurable: true});");
  EXPECT_EQ(Json(call), expected);
}

TEST_F(TextAnalysisScriptTest, CategoriesFromTheProgramFoldersDatabase) {
  EXPECT_EQ(Json("App_GetCategory('犬と猫')"), "[]");
  testing::WriteCategoryDatabase(program_.base(), {{"犬", "動物", std::nullopt, std::nullopt},
                                                   {"猫", "動物", std::nullopt, std::nullopt},
                                                   {"東京", "都市", std::nullopt, std::nullopt}});
  EXPECT_EQ(Json("App_GetCategory('東京の犬と猫')"), R"(["動物","都市"])");
  EXPECT_EQ(Json("App_GetCategory('')"), "[]");
}

TEST_F(TextAnalysisScriptTest, BadCallsAnswerUndefined) {
  for (const char* call : {
           "App_GetCategory()",
           "App_GetCategory(1)",
           "App_GetCategory('a', 'b')",
           "App_GetNounAndAppearCount('犬')",
           "App_GetNounAndAppearCount(1, mecab)",
           "App_GetNounAndAppearCount('犬', mecab, 1)",
           "App_GetWordList('犬', null)",
           "App_GetWordList(['犬'], mecab)",
           "App_GetWordsFromHTML('犬', mecab)",
           "App_GetWordsFromHTML(['犬'])",
           "App_GetWordsFromHTML({length: 1, 0: '犬'}, mecab)",
           "App_Regex('a', 'a')",
           "App_Regex('a', 'a', 1)",
           "App_Regex(1, 'a', false)",
           "App_RegexTest('a', 'a', 'true')",
           "App_RegexTest('a', /a/, false)",
       }) {
    EXPECT_EQ(Run(call), "undefined") << call;
  }
}

}  // namespace
}  // namespace quorvane
