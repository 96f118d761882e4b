// The reference's "Runs" column and task types against what the functions
// do: every row of the families that reach the page's task lists is called
// from real JavaScript with arguments of its kinds, and a task must be
// queued exactly when the row's route says "as a task", of the type the
// reference's details give.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/app_function_details.h"
#include "bridge/app_function_table.h"
#include "bridge/app_v8_handler.h"
#include "bridge/preset_tasks_for_test.h"
#include "bridge/testing/script_install.h"
#include "platform/webkit/jsc/jsc_test_context.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using testing_presets::PresetTable;
using testing_presets::WaitUntil;

// One argument of the kind, as harmless as the kind allows: empty paths
// name no open diary and no file.
std::string ArgumentOf(char kind) {
  switch (kind) {
    case 's':
      return "''";
    case 'i':
    case 'u':
    case 'd':
      return "0";
    case 'b':
    case 'B':
      return "false";
    case 'D':
      return "[{file: '', cipher: '', userName: ''}]";
    case 'a':
    case 'L':
      return "[]";
    case 'o':
    case 'O':
      return "({})";
    default:
      return "null";
  }
}

std::string CallOf(const AppFunctionEntry& row) {
  const std::vector<std::string_view> forms = SignatureForms(row.signature);
  std::string call = std::string(row.name) + "(";
  if (!forms.empty()) {
    for (std::size_t i = 0; i < forms.front().size(); ++i) {
      if (i > 0) call += ", ";
      call += ArgumentOf(forms.front()[i]);
    }
  }
  return call + ")";
}

AppFunctionDetails ShippedDetails() {
  std::ifstream in(testing::SourceFolder() + "/docs/app-function-details.txt", std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  std::vector<std::string> problems;
  return ParseAppFunctionDetails(contents.str(), problems);
}

class TaskRoutesScriptTest : public ::testing::Test {
 protected:
  TaskRoutesScriptTest() : handler_(std::make_shared<AppV8Handler>(nullptr)) {
    // Every kind of task is a preset one: it finishes at once and holds nothing.
    testing_presets::RegisterPresetKinds(handler_->core(), &presets_);
    InstallAppV8Handler(context_.get(), handler_);
  }
  // App_SQLOpen and App_SQLCreate, given the empty path, open a temporary
  // database that the page's core keeps until it is closed.
  ~TaskRoutesScriptTest() override {
    handler_->core().StopAllTasks();
    Eval("App_SQLClose('')");
  }

  std::string Eval(const std::string& code) { return context_.Evaluate(code); }

  PresetTable presets_;
  JscTestContext context_;
  std::shared_ptr<AppV8Handler> handler_;
};

TEST_F(TaskRoutesScriptTest, ATaskIsQueuedExactlyByTheRowsThatSayItRunsAsOne) {
  const AppFunctionDetails details = ShippedDetails();
  int launchers = 0;
  for (auto family : {TaskLauncherRows(), DatabaseRows(), TaskControlRows(), TextAnalysisRows(),
                      EntryHtmlRows()}) {
    for (const AppFunctionEntry& row : family) {
      if (row.handler == nullptr || row.route == Route::kForwarded) continue;
      const std::string call = CallOf(row);
      SCOPED_TRACE(call);
      Eval(call);
      ASSERT_TRUE(WaitUntil([&] { return Eval("App_IsProcessing()") == "false"; }));
      const bool queued = Eval("App_GetTaskCount()") != "0";
      EXPECT_EQ(queued, row.route == Route::kTaskLauncher);
      if (queued) {
        ++launchers;
        auto found = details.functions.find(row.name);
        ASSERT_NE(found, details.functions.end());
        ASSERT_TRUE(found->second.task_type);
        EXPECT_EQ(Eval("App_GetPopTaskType()"), std::to_string(*found->second.task_type));
      }
      Eval("App_ExitThread()");
    }
  }
  EXPECT_EQ(launchers, static_cast<int>(TaskLauncherRows().size()) + 1);
}

}  // namespace
}  // namespace quorvane
