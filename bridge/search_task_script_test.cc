// The three search launchers from real JavaScript: a page writes entries into
// an encrypted diary, searches them and pops what the searches found.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

// SetUp gives every test one encrypted diary holding four entries, written with their dates out of
// order.
class SearchScriptTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    // entry() builds one INSERT with its eight bound values; the text is also stored as the html,
    // wrapped in a paragraph.
    Run("var cipher = " + testing::JsString(testing::CipherTextOf(u"pass")) +
        ";"
        "var sources = [{file: diary, cipher: cipher, userName: 'me'}];"
        "function entry(date, guid, text) {"
        "  return {statement: 'INSERT INTO logs(date, guid, user, text, html, color, image, attach)"
        " VALUES(?, ?, ?, ?, ?, ?, ?, ?)',"
        "          data: [date, guid, 'me', text, '<p>' + text + '</p>', '#808080', '[]', '[]']};"
        "}");
    // A fatal failure here ends SetUp, so the test body does not run on a diary that was never
    // made or filled.
    ASSERT_EQ(Run("App_SQLCreate(diary, cipher, schema, true, 1000)"), "true");
    // Three texts hold "walk" in some case; "rain all day" matches no search below.
    ASSERT_EQ(Run("App_SQLExeStatement(diary, ["
                  " entry('2024-05-02 09:00:00', 'e2', 'a walk in the park'),"
                  " entry('2024-05-01 21:00:00', 'e1', 'Walking home'),"
                  " entry('2024-05-01 08:00:00', 'e0', 'rain all day'),"
                  " entry('2024-05-03 08:00:00', 'e3', 'walk again')], true)"),
              "true");
  }
};

TEST_F(SearchScriptTest, ASearchByStatementIsPoppedWithItsHitsSortedByDate) {
  // The REGEXP is case-sensitive, so "Walking home" (e1) is not a hit and only e2 and e3 are.
  EXPECT_EQ(Run("App_BeginSearch(sources,"
                " \"SELECT date, guid, user FROM logs WHERE text REGEXP 'w.lk'\", false)"),
            "undefined");
  // Type 9 is the statement search's task; the user column comes back as userName.
  EXPECT_EQ(Json("var r = popTask();"
                 "[r.type, r.error, r.rowCount, typeof r.elapsedTime, r.searchResult]"),
            R"([9,0,3,"number",[{"date":"2024-05-02 09:00:00","guid":"e2","userName":"me"},)"
            R"({"date":"2024-05-03 08:00:00","guid":"e3","userName":"me"}]])");
  // REGEXPi ignores case and anchors at the start, so e1 and e3 match, while "a walk in the park"
  // does not.
  EXPECT_EQ(Run("App_BeginSearch(sources,"
                " \"SELECT user, guid, date FROM logs WHERE REGEXPi('^w', text)\", true)"),
            "undefined");
  EXPECT_EQ(Json("popTask().searchResult.map(function (h) { return h.guid; })"),
            R"(["e1","e3"])");
  // Each launch gives one task, so the queue is empty once both are popped.
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

// Whichever of the two kinds is launched last is the only task left to pop.
TEST_F(SearchScriptTest, ANewSearchRemovesThePreviousOnesOfBothKinds) {
  std::ofstream(folder_ / "chosen.bin", std::ios::binary) << "not stored";
  Run("App_BeginSearch(sources, 'SELECT date, guid, user FROM logs', false);"
      "App_BeginSearchFile(sources, dir + 'chosen.bin', false);");
  // Type 10 is the file search; the chosen file's bytes are not in the diary, so it has no hits.
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.rowCount, r.searchResult]"),
            "[10,0,3,[]]");
  Run("App_BeginSearchFile(sources, dir + 'chosen.bin', false);"
      "App_BeginSearch(sources, \"SELECT date, guid, user FROM logs WHERE guid = 'e0'\", false);");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.searchResult.length, r.searchResult[0].guid]"),
            R"([9,1,"e0"])");
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

// Searching forward from e1's date, the next entry whose text holds "walk" is e2; the page's popup
// key comes back as popupGuid.
TEST_F(SearchScriptTest, TheNextMatchingEntryIsPoppedWithItsPopupKey) {
  EXPECT_EQ(Run("App_BeginSearchWord(sources, 'e1', '2024-05-01 21:00:00', 'me',"
                " \"text LIKE '%walk%'\", true, 'popup-7', false)"),
            "undefined");
  EXPECT_EQ(Json("var r = popTask();"
                 "[r.type, r.error, r.date, r.guid, r.userName, r.text, r.color, r.future,"
                 " r.popupGuid]"),
            R"([24,0,"2024-05-02 09:00:00","e2","me","a walk in the park","#808080",true,)"
            R"("popup-7"])");
  // Searching backward with an empty condition ends with error 110 and no entry, yet the task
  // still carries its key.
  Run("App_BeginSearchWord(sources, 'e1', '2024-05-01 21:00:00', 'me', '', false, 'p', true)");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.guid, r.future, r.popupGuid]"),
            R"([24,110,"",false,"p"])");
}

// Each call has a wrong argument count or type, no sources, or a source field of the wrong type.
TEST_F(SearchScriptTest, BadCallsLaunchNothing) {
  const char* calls[] = {
      "App_BeginSearch(sources, 'SELECT 1')",
      "App_BeginSearch(sources, 'SELECT 1', false, 1)",
      "App_BeginSearch(sources, 5, false)",
      "App_BeginSearch('x', 'SELECT 1', false)",
      "App_BeginSearch(sources, 'SELECT 1', 'yes')",
      "App_BeginSearch([], 'SELECT 1', false)",
      "App_BeginSearch([5, {file: diary}], 'SELECT 1', false)",
      "App_BeginSearchFile(sources, null, false)",
      "App_BeginSearchFile([{file: diary, cipher: 1, userName: 'me'}], 'a;b', false)",
      "App_BeginSearchWord(sources, 'g', 'd', 'u', 'c', true, 'k')",
      "App_BeginSearchWord(sources, 'g', 'd', 'u', 'c', 1, 'k', false)",
      "App_BeginSearchWord(sources, 'g', 'd', 'u', {}, true, 'k', false)",
      "App_BeginSearchWord([], 'g', 'd', 'u', 'c', true, 'k', false)",
  };
  for (const char* call : calls) {
    EXPECT_EQ(Run(call), "undefined") << call;
    // The count is checked after every call, so a task launched by one bad call is not hidden by a
    // later one.
    EXPECT_EQ(Run("App_GetTaskCount()"), "0") << call;
  }
}

}  // namespace
}  // namespace quorvane
