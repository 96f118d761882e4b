// The user profile launched from JavaScript on a real encrypted diary and
// popped there, with the real dictionary in a program folder laid out like
// the build's.
#include <gtest/gtest.h>

#include <string>

#include "analysis/testing/mecab_program_folder.h"
#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

using testing::CipherTextOf;
using testing::JsString;
using testing::MecabProgramFolder;

class UserProfileTaskScriptTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    Run("var mecab = " + JsString(program_.base()) + ";" +
        "var cipher = " + JsString(CipherTextOf(u"pass")) + ";" +
        "function drain() { App_TestWaitIdle(); var seen = [];"
        " for (var r; (r = App_PopTask());) seen.push(r); return seen; }"
        "function kinds(o) { return Object.keys(o).sort().map(function (k) {"
        " var v = o[k]; return k + ':' + (Array.isArray(v) ? 'array' + v.length : typeof v); }); "
        "}");
    ASSERT_EQ(Run("App_SQLCreate(diary, cipher, schema, true, 1000)"), "true");
    ASSERT_EQ(Run("App_SQLExeStatement(diary, ["
                  " ['2024-01-01 10:00:00', '東京の大学 #旅行 😀🐶'],"
                  " ['2024-01-02 23:30:00', '東京の大学\\nabc 😀']"
                  "].map(function (row) { return {statement:"
                  " 'INSERT INTO logs(date, text) VALUES(?, ?)', data: row}; }), true)"),
              "true");
  }

  MecabProgramFolder program_;
};

TEST_F(UserProfileTaskScriptTest, LaunchesAndPopsEveryKey) {
  // Only strings under "emoji" of objects in an "emojiList" array count.
  EXPECT_EQ(Run("App_BeginUserProfile(diary, [{emojiList: [{emoji: '😀'}, {emoji: 5}, '🐶']},"
                " {emojiList: {emoji: '🐶'}}, 7, {other: [{emoji: '🐶'}]}], mecab)"),
            "undefined");
  Run("var r = popTask();");
  EXPECT_EQ(Json("[r.type, r.error, r.filepath, r.loadAs, r.tag]"), R"([15,0,"","",""])");
  EXPECT_EQ(Json("kinds(r.json)"),
            R"(["alphabetCount:number","articleCount:number","articleCountByHour:array24",)"
            R"("articleCountByMonth:array12","articleCountByWeek:array7",)"
            R"("attachCount:number","attachTypeCount:number","averageArticleLength:number",)"
            R"("dateCount:number","embedCount:number","embedTypeCount:number",)"
            R"("emojiCount:number","emojiTypeCount:number","firstDiaryDate:string",)"
            R"("highFrequencyEmoji:array1","highFrequencyProperty:array0",)"
            R"("highFrequencyTag:array1","highFrequencyWords:array2","hiraganaCount:number",)"
            R"("imageCount:number","imageTypeCount:number",)"
            R"("kanjiCount:number","katakanaCount:number","lastDiaryDate:string",)"
            R"("lineCount:number","lineMax:number","lineMaxDate:string","lineMin:number",)"
            R"("lineMinDate:string","longestArticleDate:string","longestArticleLength:number",)"
            R"("mostContinuousWritten:number","mostLongestBlank:number",)"
            R"("mostWrittenCount:number","mostWrittenDate:string","otherCount:number",)"
            R"("propertyCount:number","propertyTypeCount:number",)"
            R"("shortestArticleDate:string","shortestArticleLength:number",)"
            R"("svgCount:number","tagCount:number","wordCount:number"])");
  EXPECT_EQ(Json("[r.json.highFrequencyEmoji, r.json.highFrequencyTag, r.json.highFrequencyWords,"
                 " r.json.lastDiaryDate, r.json.articleCountByHour[23], r.json.lineMax]"),
            R"([[{"count":2,"emoji":"😀"}],[{"count":1,"tagName":"#旅行"}],)"
            R"([{"count":2,"word":"東京"},{"count":2,"word":"大学"}],"2024-01-02 23:30:00",1,2])");
}

TEST_F(UserProfileTaskScriptTest, DiaryNotOpenAndNoDictionary) {
  Run("App_BeginUserProfile(dir + 'never.db', [], mecab); var a = popTask();"
      "App_BeginUserProfile(diary, [], dir + 'nothing/'); var b = popTask();");
  EXPECT_EQ(Json("[a.type, a.error, a.json, b.type, b.error, b.json]"), "[15,2,null,15,0,null]");
}

// Launched as quickly as possible one after the other, with two workers: the
// first is cancelled by the second and may still be winding down when the
// third arrives, which must withdraw the second as well. Only the third,
// the one that counts 🐶, is handed over.
TEST_F(UserProfileTaskScriptTest, OnlyTheNewestProfileIsHandedOver) {
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(Json("App_SetThreadMax(2);"
                   "App_BeginUserProfile(diary, [{emojiList: [{emoji: '😀'}]}], mecab);"
                   "App_BeginUserProfile(diary, [], mecab);"
                   "App_BeginUserProfile(diary, [{emojiList: [{emoji: '🐶'}]}], mecab);"
                   "drain().map(function (r) { return [r.type, r.json.highFrequencyEmoji]; })"),
              R"([[15,[{"count":1,"emoji":"🐶"}]]])");
  }
}

TEST_F(UserProfileTaskScriptTest, BadCallsLaunchNothing) {
  for (const char* call : {
           "App_BeginUserProfile(diary, [])",
           "App_BeginUserProfile(diary, [], mecab, 1)",
           "App_BeginUserProfile(diary, 'emoji', mecab)",
           "App_BeginUserProfile(diary, [], 5)",
           "App_BeginUserProfile(null, [], mecab)",
       }) {
    EXPECT_EQ(Run(call), "undefined") << call;
  }
  EXPECT_EQ(Run("App_TestWaitIdle(); App_GetTaskCount()"), "0");
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

}  // namespace
}  // namespace quorvane
