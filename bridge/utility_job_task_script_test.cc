// The utility-job launchers from real JavaScript: the download against a
// local server with the page's online switch, a replay reaching a fake
// desktop as X events, the Trash listing's result, and bad calls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/diary_script_fixture.h"
#include "export/testing/local_json_server.h"
#include "platform/fake/fake_desktop.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using Event = FakeDesktop::InputEvent;
using std::chrono::milliseconds;

class UtilityJobScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
  }

  UtilityJobScriptTest() {
    InstallAppV8Handler(context_.get(), handler_);
    InstallExtraRows(context_.get(), handler_, testing::kDiaryTestRows);
    Run("function popTask() { App_TestWaitIdle(); return App_PopTask(); }");
  }
  ~UtilityJobScriptTest() override { handler_->core().StopAllTasks(); }

  std::string Run(const std::string& code) { return context_.Evaluate(code); }
  std::string Json(const std::string& code) { return context_.EvaluateJson(code); }

  std::shared_ptr<std::atomic<bool>> online_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<FakeDesktop> desktop_ = std::make_shared<FakeDesktop>();
  std::shared_ptr<AppV8Handler> handler_ =
      std::make_shared<AppV8Handler>(nullptr, desktop_, online_);
  JscTestContext context_;
};

TEST_F(UtilityJobScriptTest, DownloadFollowsTheOnlineSwitch) {
  testing::LocalJsonServer server;
  const std::string call =
      "App_BeginDownloadJson(" + testing::JsString(server.Url("/array")) + ", 'ua', 5000, 2, 0)";
  EXPECT_EQ(Run(call), "undefined");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.json]"), "[11,0,null]");
  EXPECT_EQ(server.TotalRequests(), 0u);

  online_->store(true);
  EXPECT_EQ(Run(call), "undefined");
  EXPECT_EQ(Json("popTask()"),
            R"({"type":11,"filepath":"","loadAs":"","tag":"","error":0,"json":[1,2]})");
}

TEST_F(UtilityJobScriptTest, BadCallsStartNothing) {
  const char* calls[] = {
      "App_BeginDownloadJson('http://127.0.0.1:1/', 'ua', 1000, 1)",
      "App_BeginDownloadJson('http://127.0.0.1:1/', 'ua', 1000, 1, 0.5)",
      "App_BeginDownloadJson(1, 'ua', 1000, 1, 0)",
      "App_BeginInputEmulate({name: 'KeyDown'})",
      "App_BeginInputEmulate('[]')",
      "App_BeginInputEmulate([], [])",
      "App_BeginRescueUserEnumeration('t', 'diary.db')",
      "App_BeginRescueUserEnumeration('t', 'diary.db', ['cfg'])",
  };
  for (const char* call : calls) {
    EXPECT_EQ(Run(call), "undefined") << call;
    EXPECT_EQ(Run("App_IsProcessing() || App_GetTaskCount() > 0 || App_IsInputEmulating()"),
              "false")
        << call;
  }
}

TEST_F(UtilityJobScriptTest, ReplayReachesTheDesktopAsXEvents) {
  EXPECT_EQ(
      Run("App_BeginInputEmulate(["
          "{name: 'MouseDown', x: 10, y: 20, button: 2}, {name: 'MouseUp', x: 10, y: 20, button: "
          "2},"
          "{name: 'MouseWheel', x: 1, y: 2, deltaY: 53}, {name: 'KeyDown', x: 1, y: 2, key: 65},"
          "{name: 'MouseDown', x: 3, y: 4, button: 3, duration: 1.5}])"),
      "undefined");
  EXPECT_EQ(Run("App_IsInputEmulating()"), "true");
  std::vector<Event> events;
  for (int i = 0; i < 5000 && events.size() < 10; ++i) {
    std::vector<Event> more = desktop_->TakeEvents();
    events.insert(events.end(), more.begin(), more.end());
    std::this_thread::sleep_for(milliseconds(1));
  }
  const std::vector<Event> expected{
      {Event::Kind::kWarp, 0, false, {10, 20}}, {Event::Kind::kButton, 3, true, {10, 20}},
      {Event::Kind::kWarp, 0, false, {10, 20}}, {Event::Kind::kButton, 3, false, {10, 20}},
      {Event::Kind::kWarp, 0, false, {1, 2}},   {Event::Kind::kButton, 5, true, {1, 2}},
      {Event::Kind::kButton, 5, false, {1, 2}}, {Event::Kind::kWarp, 0, false, {1, 2}},
      {Event::Kind::kKey, 0x61, true, {1, 2}},  {Event::Kind::kWarp, 0, false, {3, 4}},
      {Event::Kind::kButton, 8, true, {3, 4}},
  };
  for (int i = 0; i < 1000 && events.size() < expected.size(); ++i) {
    std::vector<Event> more = desktop_->TakeEvents();
    events.insert(events.end(), more.begin(), more.end());
    std::this_thread::sleep_for(milliseconds(1));
  }
  EXPECT_EQ(events, expected);
  EXPECT_EQ(Run("App_BeginInputEmulate([{name: 'KeyDown', key: 66}])"), "undefined");
  EXPECT_EQ(Run("App_GetTaskCount()"), "1");

  // Stopping ends the replay and lets go of what it held.
  EXPECT_EQ(Run("App_ExitThread()"), "undefined");
  EXPECT_EQ(Run("App_IsInputEmulating()"), "false");
  EXPECT_EQ(desktop_->TakeEvents(), (std::vector<Event>{{Event::Kind::kKey, 0x61, false, {3, 4}},
                                                        {Event::Kind::kButton, 8, false, {3, 4}}}));
}

TEST_F(UtilityJobScriptTest, RescueListingPopsItsText) {
  EXPECT_EQ(Run("App_BeginRescueUserEnumeration('t', 'no-such-main-file.zz9', 'zz8')"),
            "undefined");
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.jsonText]"), R"([19,0,"[]"])");
}

}  // namespace
}  // namespace quorvane
