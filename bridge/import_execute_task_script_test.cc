// App_BeginImportExecute from real JavaScript: a JSON archive imported into
// a diary the page created, the output lines taken piecemeal with
// App_GetImportOutputText and the rest with App_PopTask; bad calls launch
// nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

// Every test starts with an empty diary created through App_SQLCreate, a picture file, and an
// export of two entries. The first entry is dated with a time and points at pic-1 through its
// images list; the second has a date only.
class ImportExecuteScriptTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    ASSERT_EQ(Run("App_SQLCreate(diary, '', schema, true, 1000)"), "true");
    folder_.WriteFile("pic-1.png", "picture bytes");
    folder_.WriteFile(
        "export.json",
        R"([{"guid":"a","date":"2024-05-01 10:00:00","text":"one","html":"<img data-guid=\"pic-1\">",)"
        R"("images":[{"guid":"pic-1","extension":"png","filename":"p.png"}]},)"
        R"({"guid":"b","date":"2024-05-02","text":"two"}])");
  }

  // The call with the arguments given, the others as a page passes them.
  static std::string Call(const std::string& paths = "dir + 'export.json;' + dir + 'pic-1.png'",
                          const std::string& inf = "{ok: false, reason: 'no files'}",
                          const std::string& appears = "null") {
    // By position, the fifteen arguments are: user 'me', the diary path, the source paths, diary
    // extensions 'json;js', import value '{"id":7}', year 2001, month 2, day 3, kind 'json', the
    // inf object, the appears value, month-day order false, the image extensions, an empty keyword
    // colour path, and priority true.
    return "App_BeginImportExecute('me', diary, " + paths + ", 'json;js', '{\"id\":7}', 2001, 2, " +
           "3, 'json', " + inf + ", " + appears + ", false, 'png;jpg', '', true)";
  }
};

TEST_F(ImportExecuteScriptTest, ImportsAndHandsOverItsLines) {
  EXPECT_EQ(Run(Call() + " === undefined"), "true");
  // Lines taken one at a time while it runs, then the rest with the result.
  EXPECT_EQ(Run("var taken = ''; while (App_GetIncompleteTaskCount() > 0) "
                "taken += App_GetImportOutputText(1);"
                "var r = popTask(); [r.type, r.error].join()"),
            "21,0");
  // The lines taken one at a time and the rest carried by the result join into the whole output,
  // however it was split. Placeholders such as ${Succeed} reach the page unreplaced.
  const std::string all = Run("taken + r.text");
  EXPECT_EQ(all,
            "========== ${Importing} ==========\n\n---------- ${StartAsJson}\n+ export.json\n"
            "  + [${Succeed}] export.json\n  + [${Succeed}] export.json\n\n"
            "---------- ${WriteAttachments}\n  + [${Succeed}] pic-1.png\n\n"
            "========== ${Complete} ==========\n  ${Succeed}: 2 /   ${Fail}: 0");
  // Both entries are stored with the user and the import value as given, and only the first counts
  // its one image.
  EXPECT_EQ(Run("App_SQLGetData(diary, [\"SELECT group_concat(text || '|' || user || '|' || "
                "import || '|' || image_count, ';') AS x FROM (SELECT * FROM logs ORDER BY "
                "date)\"])[0].x"),
            R"(one|me|{"id":7}|1;two|me|{"id":7}|0)");
  // The picture became one referred file.
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM files WHERE referred = 1')"), "1");
  // Once the result is popped nothing remains: no further output and no further task.
  EXPECT_EQ(Run("App_GetImportOutputText(5)"), "");
  EXPECT_EQ(Run("App_PopTask()"), "null");
}

TEST_F(ImportExecuteScriptTest, PatternsAreReadKeyByKeyWhateverTheyAre) {
  // A dominant pattern the page hands back: the file name's date stands in
  // for an entry without one.
  folder_.WriteFile("20230708.json", R"([{"text":"dated by name"}])");
  // The count 1.5 is not a whole number, so it stays 0, and the array [1, 2] reads as an
  // appearance with default patterns. The entry without a date takes 2023-07-08 from the file name
  // through the YMD8 pattern.
  EXPECT_EQ(Run(Call("dir + '20230708.json'",
                     "{ok: true, best: {id: 'YMD8', regexSource: '([0-9]{4})([0-9]{2})([0-9]{2})', "
                     "groups: ['Y', 'M', 'D'], count: 1.5}}",
                     "[1, 2]") +
                " === undefined"),
            "true");
  EXPECT_EQ(Run("popTask().error"), "0");
  EXPECT_EQ(Run("App_SQLGetData(diary, ['SELECT date FROM logs'])[0].date"), "2023-07-08 00:00:00");
  // An inf or appears value that is not an object still lets the import run.
  for (const char* odd : {"null", "undefined", "'text'", "7"}) {
    EXPECT_EQ(Run(Call("dir + 'export.json'", odd, odd) + " === undefined"), "true") << odd;
    EXPECT_EQ(Run("popTask().error"), "0") << odd;
  }
  // One entry from 20230708.json plus two from each of the four odd runs makes 9.
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "9");
}

// Each call breaks one rule: fourteen arguments, sixteen, a number for the source paths, a
// fractional year, a number for month-day order, or null for the keyword colour path. None starts
// a job, writes output or adds an entry.
TEST_F(ImportExecuteScriptTest, BadCallsLaunchNothing) {
  const std::string fourteen =
      "App_BeginImportExecute('me', diary, dir, 'json', '', 2001, 2, 3, 'json', null, null, "
      "false, 'png', '')";
  for (const std::string& call : std::vector<std::string>{
           fourteen,
           fourteen.substr(0, fourteen.size() - 1) + ", false, 1)",
           "App_BeginImportExecute('me', diary, 5, 'json', '', 2001, 2, 3, 'json', null, null, "
           "false, 'png', '', false)",
           "App_BeginImportExecute('me', diary, dir, 'json', '', 2001.5, 2, 3, 'json', null, null, "
           "false, 'png', '', false)",
           "App_BeginImportExecute('me', diary, dir, 'json', '', 2001, 2, 3, 'json', null, null, "
           "0, 'png', '', false)",
           "App_BeginImportExecute('me', diary, dir, 'json', '', 2001, 2, 3, 'json', null, null, "
           "false, 'png', null, false)",
       }) {
    EXPECT_EQ(Run(call + " === undefined"), "true") << call;
    EXPECT_EQ(Run("App_GetTaskCount()"), "0") << call;
  }
  EXPECT_EQ(Run("App_GetImportOutputText(0)"), "");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "0");
}

}  // namespace
}  // namespace quorvane
