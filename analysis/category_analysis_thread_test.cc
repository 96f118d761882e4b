// The category analysis holds the core's database mutex while it reads its
// database, so a page call waits for a task that holds it; without the flag
// it does not wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "analysis/analysis_kinds.h"
#include "analysis/testing/category_database.h"
#include "analysis/testing/mecab_program_folder.h"
#include "common/exe_folder.h"
#include "core/app_core.h"

namespace quorvane {
namespace {

TEST(CategoryAnalysisThreadTest, WaitsForTheDatabaseMutexOnlyWhenAskedTo) {
  testing::MecabProgramFolder program;
  testing::WriteCategoryDatabase(program.base(), {{"犬", "動物", std::nullopt, std::nullopt}});
  SetExeFolder(program.base());
  AppCore core;
  RegisterAnalysisKinds(core);

  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold);
    std::atomic<bool> done{false};
    std::vector<std::u16string> categories;
    core.LockDatabase();
    std::thread caller([&] {
      core.GetCategory(categories, u"犬", nullptr, hold);
      done = true;
    });
    if (hold) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_FALSE(done) << "read the category database under another holder of the mutex";
      core.UnlockDatabase();
      caller.join();
    } else {
      caller.join();
      core.UnlockDatabase();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(categories, std::vector<std::u16string>{u"動物"});
  }
  SetExeFolder("");
}

}  // namespace
}  // namespace quorvane
