// A test-only row drives the context's task machinery from script, through
// the same handler and AppCore as the table's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "core/fake_tasks_for_test.h"
#include "core/task_requests.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

PageValue BeginFakeDeleteImport(AppCall& call) {
  return PageValue::Bool(call.core->BeginDeleteImport({.path = call.String(0), .import_value = call.String(1)}));
}

PageValue CompleteTaskCount(AppCall& call) { return PageValue::Int(call.core->GetCompleteTaskCount()); }

constexpr AppFunctionEntry kTestRows[] = {
    Launcher("App_TestBeginTask", "ss", BadCall::kFalse, &BeginFakeDeleteImport),
    Local("App_TestCompleteTaskCount", "", BadCall::kUndefined, &CompleteTaskCount),
};

TEST(PageBridgeTaskTest, ScriptStartsATaskOnItsOwnCore) {
  testing_fakes::FakeTaskLog log;
  JscTestContext context;
  auto handler = std::make_shared<AppV8Handler>(nullptr);
  testing_fakes::RegisterFakeKinds(handler->core(), &log);
  InstallAppV8Handler(context.get(), handler);
  InstallExtraRows(context.get(), handler, kTestRows);

  EXPECT_EQ(context.Evaluate("App_TestBeginTask('diary.db')"), "false");
  EXPECT_EQ(context.Evaluate("App_TestBeginTask('diary.db', 'import-1')"), "true");
  ASSERT_TRUE(log.WaitForFinished(1));
  // The worker files the task after it finishes; poll from script as the page does.
  std::string count;
  for (int i = 0; i < 3000 && count != "1"; ++i) {
    count = context.Evaluate("App_TestCompleteTaskCount()");
    if (count != "1") std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(count, "1");
  EXPECT_EQ(log.started(), std::vector<std::u16string>{u"import-1"});
}

TEST(PageBridgeTaskTest, ContextTeardownStopsRunningTasks) {
  testing_fakes::FakeTaskLog log;
  log.CloseGate();
  {
    JscTestContext context;
    auto handler = std::make_shared<AppV8Handler>(nullptr);
    testing_fakes::RegisterFakeKinds(handler->core(), &log);
    InstallAppV8Handler(context.get(), handler);
    InstallExtraRows(context.get(), handler, kTestRows);
    handler.reset();
    EXPECT_EQ(context.Evaluate("App_TestBeginTask('diary.db', 'held')"), "true");
    ASSERT_TRUE(log.WaitForStarted(1));
  }
  // The AppCore went with the context's functions and stopped its worker.
  EXPECT_EQ(log.running(), 0);
}

}  // namespace
}  // namespace quorvane
