// The article category task on real encrypted diaries, launched from
// JavaScript and popped there, with the real dictionary and a category
// database in a program folder laid out like the build's.
#include <gtest/gtest.h>

#include <string>

#include "analysis/testing/category_database.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bridge/testing/diary_script_fixture.h"
#include "common/exe_folder.h"

namespace quorvane {
namespace {

using testing::CipherTextOf;
using testing::JsString;
using testing::MecabProgramFolder;

// Fixture for the category tests. Its program folder holds the dictionary and a category database,
// and it creates two encrypted diaries from script with different cipher texts. It also defines
// script helpers that every test below uses.
class ArticleCategoryTaskScriptTest : public testing::DiaryScriptTest {
 protected:
  // The script below uses dir, diary and schema, which this fixture does not define, so the base
  // SetUp runs before anything else here.
  void SetUp() override {
    DiaryScriptTest::SetUp();
    // The exe folder is pointed at the program folder, where the category database is written
    // next. TearDown sets it back to empty so it does not carry over into other tests.
    SetExeFolder(program_.base());
    // Each row is a word, its category and two optional fields, and only 犬 fills the second one.
    // The results compared below name only categories from the second column.
    testing::WriteCategoryDatabase(program_.base(), {{"犬", "動物", "ペット", std::nullopt},
                                                     {"猫", "動物", std::nullopt, std::nullopt},
                                                     {"散歩", "行動", std::nullopt, std::nullopt},
                                                     {"公園", "場所", std::nullopt, std::nullopt},
                                                     {"天気", "気象", std::nullopt, std::nullopt}});
    // entries() inserts [guid, text] rows with one fixed date through App_SQLExeStatement, with
    // the roll-back flag set. sourceA and sourceB describe the two diaries, each with its own
    // cipher text. notOpen names a file that is never created. categories() picks the compared
    // fields from a task result and passes a null result through unchanged, because of the `r &&`.
    Run("var mecab = " + JsString(program_.base()) + ";" +
        "var diaryB = dir + 'second.db';"
        "var cipherA = " +
        JsString(CipherTextOf(u"first pass")) + ";" +
        "var cipherB = " + JsString(CipherTextOf(u"second pass")) + ";" +
        "function entries(path, rows) {"
        "  return App_SQLExeStatement(path, rows.map(function (r) {"
        "    return {statement: 'INSERT INTO logs(date, guid, text) VALUES(?, ?, ?)',"
        "            data: ['2024-06-01 10:00:00', r[0], r[1]]}; }), true); }"
        "var sourceA = {file: diary, cipher: cipherA, userName: 'me'};"
        "var sourceB = {file: diaryB, cipher: cipherB, userName: 'me'};"
        "var notOpen = {file: dir + 'never.db', cipher: '', userName: 'me'};"
        "function categories(r) { return r && [r.type, r.guid, r.userName, r.popupGuid,"
        " r.resultList]; }");
    // Both diaries must exist before entries() can add rows to them, and each needs its own cipher
    // text.
    ASSERT_EQ(Run("App_SQLCreate(diary, cipherA, schema, true, 1000) &&"
                  "App_SQLCreate(diaryB, cipherB, schema, true, 1000)"),
              "true");
    // Each diary's copy of the chosen entry gives its keywords; 公園 stands
    // next to one in each diary (0.5 + 0.5), 天気 two places away (1/3).
    ASSERT_EQ(Run("entries(diary, [['g1', '犬と猫の散歩。'], ['g2', '公園で犬と遊んだ。'],"
                  " ['g3', '天気と晴れと犬']]) &&"
                  "entries(diaryB, [['h1', '公園の犬'], ['g1', '犬と猫の散歩。'], ['h2', "
                  "'今日は晴れ']])"),
              "true");
  }
  // Only diaryB is closed here, since the fixture opened it itself. The base TearDown follows, and
  // the exe folder is cleared last.
  void TearDown() override {
    Run("App_SQLClose(diaryB)");
    DiaryScriptTest::TearDown();
    SetExeFolder("");
  }

  // Its base() is both the exe folder and the `mecab` argument the launches pass.
  MecabProgramFolder program_;
};

// A source that never opens (notOpen) sits between the two good ones, yet the task still weighs
// both diaries. It does not fail as a whole.
TEST_F(ArticleCategoryTaskScriptTest, WeightsOfAllDiariesNameTheCategories) {
  // The launch itself answers undefined. The categories come back only as a task result, taken
  // with popTask.
  EXPECT_EQ(Run("App_BeginGetArticleCategory('popup', [sourceA, notOpen, sourceB], 'g1', 'me',"
                " mecab, false)"),
            "undefined");
  // Over both diaries 公園 weighs 0.5 + 0.5 = 1.0 and passes, while 天気 weighs only 1/3 and is left
  // out. 26 is the result's type field, and the order follows the categories found.
  EXPECT_EQ(Json("categories(popTask())"), R"([26,"g1","me","popup",["動物","行動","場所"]])");

  // One diary alone: 公園 stays below the threshold.
  Run("App_BeginGetArticleCategory('popup', [sourceA], 'g1', 'me', mecab, true)");
  // With sourceA alone 公園 weighs 0.5 and drops, so the threshold lies above 0.5 and at most at
  // 1.0.
  EXPECT_EQ(Json("categories(popTask())"), R"([26,"g1","me","popup",["動物","行動"]])");

  // No such entry, no dictionary, or no open diary: nothing to weigh.
  for (const std::string call : {
           "App_BeginGetArticleCategory('p', [sourceA, sourceB], 'none', 'me', mecab, false)",
           "App_BeginGetArticleCategory('p', [sourceA], 'g1', 'me', '/nonexistent/', false)",
           "App_BeginGetArticleCategory('p', [notOpen], 'g1', 'me', mecab, false)",
       }) {
    // Each of these launches still queues one result, with an empty resultList. None of them
    // launches nothing.
    Run(call);
    EXPECT_EQ(Json("popTask().resultList"), "[]") << call;
  }
}

// Requests are queued behind a single busy worker so that the later ones wait and can be replaced.
TEST_F(ArticleCategoryTaskScriptTest, ANewRequestForAPopupReplacesTheOlder) {
  // One worker, kept busy by a first task, so that the next ones queue.
  Run("App_SetThreadMax(1);"
      "App_BeginGetArticleCategory('busy', [sourceA, sourceB], 'g1', 'me', mecab, false);"
      "App_BeginGetArticleCategory('popup', [sourceA], 'g2', 'first', mecab, false);"
      "App_BeginGetArticleCategory('other', [sourceA], 'g1', 'other', mecab, false);"
      "App_BeginGetArticleCategory('popup', [sourceA], 'g1', 'second', mecab, false);");
  // The first 'popup' request (user 'first') is gone, 'other' keeps its place, and the newer
  // 'popup' comes last. So a queued request is replaced by popup guid, not by position.
  // App_TestWaitIdle makes every result present before popping.
  EXPECT_EQ(Json("App_TestWaitIdle(); var seen = [];"
                 "for (var r; (r = App_PopTask());) seen.push(r.popupGuid + ':' + r.userName);"
                 "seen"),
            R"(["busy:me","other:other","popup:second"])");

  // 'gone' is still queued behind 'busy' when App_ExitGetArticleCategory names it.
  Run("App_BeginGetArticleCategory('busy', [sourceA, sourceB], 'g1', 'me', mecab, false);"
      "App_BeginGetArticleCategory('gone', [sourceA], 'g1', 'me', mecab, false);"
      "App_ExitGetArticleCategory('gone');");
  // The exited request leaves no result at all, not even an empty one.
  EXPECT_EQ(Json("App_TestWaitIdle(); var seen = [];"
                 "for (var r; (r = App_PopTask());) seen.push(r.popupGuid);"
                 "seen"),
            R"(["busy"])");
}

// The calls cover: one argument short, one too many, a number as popup guid, a lone object as
// source list, text for the bool, null user name, empty source list, and a list whose elements are
// a number, an object without userName and one with a numeric userName.
TEST_F(ArticleCategoryTaskScriptTest, BadCallsLaunchNothing) {
  for (const char* call : {
           "App_BeginGetArticleCategory('p', [sourceA], 'g1', 'me', mecab)",
           "App_BeginGetArticleCategory('p', [sourceA], 'g1', 'me', mecab, false, 1)",
           "App_BeginGetArticleCategory(1, [sourceA], 'g1', 'me', mecab, false)",
           "App_BeginGetArticleCategory('p', sourceA, 'g1', 'me', mecab, false)",
           "App_BeginGetArticleCategory('p', [sourceA], 'g1', 'me', mecab, 'yes')",
           "App_BeginGetArticleCategory('p', [sourceA], 'g1', null, mecab, false)",
           "App_BeginGetArticleCategory('p', [], 'g1', 'me', mecab, false)",
           "App_BeginGetArticleCategory('p', [5, {file: diary, cipher: ''},"
           " {file: diary, cipher: '', userName: 1}], 'g1', 'me', mecab, false)",
       }) {
    EXPECT_EQ(Run(call), "undefined") << call;
  }
  // A task count of 0 after waiting for idle shows that nothing was launched, not only that
  // nothing has finished yet.
  EXPECT_EQ(Run("App_TestWaitIdle(); App_GetTaskCount()"), "0");
  // No result was queued either.
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

}  // namespace
}  // namespace quorvane
