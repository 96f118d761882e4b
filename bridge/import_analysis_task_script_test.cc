// App_BeginImportAnalysis from real JavaScript: the report comes back as
// "jsonText" of App_PopTask; bad calls launch nothing; App_ExitImportAnalysis
// withdraws a running analysis.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

using ImportAnalysisScriptTest = testing::DiaryScriptTest;

// Only the two files with a listed extension become entities; notes.md is passed over, and
// 20240501.json comes first.
TEST_F(ImportAnalysisScriptTest, ReportComesBackAsJsonText) {
  folder_.WriteFile("20240501.json",
                    R"([{"guid":"g1","text":"one"},{"guid":"g2","date":"2024-05-02 10:11:12"}])");
  folder_.WriteFile("20240502.json", R"({"guid":"g3"})");
  folder_.WriteFile("notes.md", "ignored");
  // The launch answers undefined at once; the report arrives later as a task taken with popTask.
  EXPECT_EQ(Run("App_BeginImportAnalysis(dir, 'json;js', 2001, 2, 3, 102400, 30720, 100, true)"),
            "undefined");
  // The task is of type 20 with error 0, and carries exactly these six keys.
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, Object.keys(r).sort()]"),
            R"([20,0,["error","filepath","jsonText","loadAs","tag","type"]])");
  const ValueTree report = ValueTree::parse(Run("r.jsonText"));
  EXPECT_EQ(report["type"], "json");
  EXPECT_EQ(report["inf"]["best"]["id"], "YMD8");
  EXPECT_EQ(report["inf"]["best"]["count"], 4);
  ASSERT_EQ(report["entities"].size(), 2u);
  EXPECT_EQ(report["entities"][0]["filepath"], folder_ / "20240501.json");
  EXPECT_EQ(report["entities"][0]["articles"][0]["html"], "one");
  // The first article has no date of its own, yet its day is 1, matching the file name 20240501.
  // The second article takes hour 10 from its own date.
  EXPECT_EQ(report["entities"][0]["articles"][0]["date"]["day"], 1);
  EXPECT_EQ(report["entities"][0]["articles"][1]["date"]["hour"], 10);
  // A file holding one object rather than an array still yields one article.
  EXPECT_EQ(report["entities"][1]["articles"][0]["guid"], "g3");
  // The page hands the "inf" object back unchanged: its JSON text round trips.
  EXPECT_EQ(Json("JSON.parse(r.jsonText).inf.best.regexSource"),
            report["inf"]["best"]["regexSource"].dump());
}

// Each call differs from a valid nine-argument call in one point: one argument short, one too
// many, a fractional year, an array for the extensions, a string for the line limit, a number for
// the priority, or null for the paths. Each answers undefined and queues no task.
TEST_F(ImportAnalysisScriptTest, BadCallsLaunchNothing) {
  folder_.WriteFile("a.json", "[{}]");
  for (const char* call : {
           "App_BeginImportAnalysis(dir, 'json', 2001, 2, 3, 102400, 30720, 100)",
           "App_BeginImportAnalysis(dir, 'json', 2001, 2, 3, 102400, 30720, 100, true, 1)",
           "App_BeginImportAnalysis(dir, 'json', 2001.5, 2, 3, 102400, 30720, 100, true)",
           "App_BeginImportAnalysis(dir, ['json'], 2001, 2, 3, 102400, 30720, 100, true)",
           "App_BeginImportAnalysis(dir, 'json', 2001, 2, 3, 102400, 30720, '100', true)",
           "App_BeginImportAnalysis(dir, 'json', 2001, 2, 3, 102400, 30720, 100, 1)",
           "App_BeginImportAnalysis(null, 'json', 2001, 2, 3, 102400, 30720, 100, false)",
       }) {
    EXPECT_EQ(Run(std::string(call) + " === undefined"), "true") << call;
    EXPECT_EQ(Run("App_GetTaskCount()"), "0") << call;
  }
  // Paths that name nothing: a report without entities, no failure.
  EXPECT_EQ(Run("App_BeginImportAnalysis(dir + 'none;' + dir + 'nothing', 'json', 0, 0, 0, 0, 0, "
                "0, false)"),
            "undefined");
  // Missing paths are not a failure: the result has error 0, reason "no files" and no entities.
  EXPECT_EQ(Json("var r = popTask(); [r.error, JSON.parse(r.jsonText).inf.reason, "
                 "JSON.parse(r.jsonText).entities]"),
            R"([0,"no files",[]])");
}

TEST_F(ImportAnalysisScriptTest, ExitWithdrawsARunningAnalysis) {
  std::string json = "[";
  while (json.size() < (48u << 20)) json += R"({"guid":"g","text":"some text of an entry"},)";
  folder_.WriteFile("large.json", json + "{}]");
  // Frees the large text before the script runs.
  json.clear();
  Run("App_BeginImportAnalysis(dir + 'large.json', 'json', 0, 0, 0, 0, 0, 0, false)");
  EXPECT_EQ(Run("App_GetTaskCount()"), "1");
  EXPECT_EQ(Run("App_ExitImportAnalysis() === undefined"), "true");
  // Once the worker is idle, no task is counted and none can be popped: a withdrawn analysis
  // leaves no result.
  EXPECT_EQ(Run("App_TestWaitIdle()"), "true");
  EXPECT_EQ(Run("App_GetTaskCount()"), "0");
  EXPECT_EQ(Run("App_PopTask() === null"), "true");
}

}  // namespace
}  // namespace quorvane
