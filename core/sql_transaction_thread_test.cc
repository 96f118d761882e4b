// A worker thread writing through the same connection as the page's thread,
// as a task does: the database mutex keeps their transactions apart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_query.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

// The worker uses SqlTransaction directly while the main thread goes through SQLExeStatement and
// SQLSelect on the same path. All 200 rounds on each side must succeed, and the final count of 2 *
// 200 = 400 rows shows that no insert was lost to an interleaved transaction.
TEST(SqlTransactionThreadTest, TaskAndPageTransactionsNeverInterleave) {
  ScopedTempDir folder;
  AppCore core;
  const std::u16string path = Utf8ToWide(folder / "diary.db");
  ASSERT_TRUE(SQLCreate(core, path, u"", testing::DiarySchemaStatements(), true, 1000));

  constexpr int kRounds = 200;
  std::atomic<int> worker_failures{0};
  std::thread worker([&] {
    TaskManagerAbstract& manager = core;
    for (int i = 0; i < kRounds; ++i) {
      SqlTransaction transaction(manager, path);
      // If Begin fails, ok stays false and the short circuit skips the insert and the commit. The
      // destructor still unlocks.
      bool ok = transaction.Begin();
      {
        // The statement is scoped so that it is finalized before Commit runs and before the frame
        // unlocks.
        SqlStatement insert(transaction.db(), "INSERT INTO logs(guid) VALUES(?)");
        ok = ok && insert.BindText(1, "task-" + std::to_string(i)) &&
             insert.StepRetryingBusy() == SQLITE_DONE;
      }
      ok = ok && transaction.Commit();
      if (!ok) ++worker_failures;
    }
  });

  int page_failures = 0;
  for (int i = 0; i < kRounds; ++i) {
    if (!SQLExeStatement(core, path, {{"INSERT INTO logs(guid) VALUES(?)", {std::string("page")}}},
                         true)) {
      ++page_failures;
    }
    if (!SQLSelect(core, path, "SELECT guid FROM logs WHERE guid = 'page'")) ++page_failures;
  }
  worker.join();

  EXPECT_EQ(worker_failures.load(), 0);
  EXPECT_EQ(page_failures, 0);
  EXPECT_EQ(SQLGetCount(core, path, "SELECT COUNT(*) FROM logs"), 2 * kRounds);
  EXPECT_TRUE(SQLClose(core, path));
}

// The block is left without Commit, so the destructor's Rollback removes the row and puts the
// connection back in autocommit mode, where sqlite3_get_autocommit returns 1.
TEST(SqlTransactionThreadTest, AnUnendedTransactionIsRolledBackWhenTheFrameEnds) {
  ScopedTempDir folder;
  AppCore core;
  const std::u16string path = Utf8ToWide(folder / "diary.db");
  ASSERT_TRUE(SQLCreate(core, path, u"", testing::DiarySchemaStatements(), true, 1000));
  {
    SqlTransaction transaction(core, path);
    ASSERT_TRUE(transaction.Begin());
    ASSERT_TRUE(ExecSql(transaction.db(), "INSERT INTO logs(guid) VALUES('lost')"));
  }
  EXPECT_EQ(SQLGetCount(core, path, "SELECT COUNT(*) FROM logs"), 0);
  EXPECT_EQ(sqlite3_get_autocommit(core.GetDatabase(path)), 1);
  EXPECT_TRUE(SQLClose(core, path));
}

// An AppCore whose next LockDatabase first runs `before_lock`: what the page's
// thread may do while a task waits for the database mutex.
class CoreWithContendedLock : public AppCore {
 public:
  std::function<void()> before_lock;

  void LockDatabase() override {
    // std::exchange empties before_lock before the hook runs, so the hook fires at most once, even
    // if it reaches LockDatabase itself.
    if (auto hook = std::exchange(before_lock, nullptr)) hook();
    AppCore::LockDatabase();
  }
};

TEST(SqlTransactionThreadTest, ADiaryClosedWhileATaskWaitsForTheLockIsNotOpenToIt) {
  ScopedTempDir folder;
  CoreWithContendedLock core;
  const std::u16string path = Utf8ToWide(folder / "diary.db");
  ASSERT_TRUE(SQLCreate(core, path, u"", testing::DiarySchemaStatements(), true, 1000));
  // The hook closes the diary just before the frame takes the mutex. The look-up under the mutex
  // then finds nothing: the frame is not open, Begin fails, and no lock is left held.
  core.before_lock = [&] { EXPECT_TRUE(SQLClose(core, path)); };

  SqlTransaction transaction(core, path);
  EXPECT_FALSE(transaction.is_open());
  EXPECT_FALSE(transaction.Begin());
  EXPECT_EQ(core.GetDatabase(path), nullptr);
}

}  // namespace
}  // namespace quorvane
