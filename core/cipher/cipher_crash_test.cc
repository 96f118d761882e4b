// Children killed with SIGKILL in the middle of writes and re-keys leave a
// diary that opens with every committed row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

// Runs `child` in a child process that reports through the pipe, kills it
// after `delay`, and returns what it reported. With `after_first_report` the
// delay starts once the child has reported once, so that a loaded machine
// cannot kill every child before it gets anything done.
template <typename Child>
std::vector<int32_t> RunAndKill(Child child, std::chrono::microseconds delay,
                                bool after_first_report = false) {
  ReportingChild process(child);
  std::vector<int32_t> reports;
  if (after_first_report) {
    if (const std::optional<int32_t> first = process.Next()) reports.push_back(*first);
  }
  std::this_thread::sleep_for(delay);
  process.Kill();
  while (const std::optional<int32_t> value = process.Next()) reports.push_back(*value);
  return reports;
}

class CipherCrashTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
  std::mt19937 random_{CrashSeed()};

  std::chrono::microseconds RandomDelay(int max_ms) {
    return std::chrono::microseconds(
        std::uniform_int_distribution<int>(1000, max_ms * 1000)(random_));
  }
};

TEST_F(CipherCrashTest, KilledWritersLoseNoCommittedTransaction) {
  MakeDiary(path_, "pw", 20);
  std::set<int32_t> committed;
  int32_t next_id = 1000;
  for (int round = 0; round < 24; ++round) {
    const bool rollback_journal = round % 3 == 2;
    const int32_t first = next_id;
    auto reports = RunAndKill(
        [&](int fd) {
          sqlite3* db = OpenDiary(path_, "pw", nullptr, false);
          if (db == nullptr) _exit(1);
          Exec(db, rollback_journal ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
          Exec(db, "PRAGMA wal_autocheckpoint=16; PRAGMA cache_size=4");
          for (int32_t id = first;; id += 3) {
            const std::string ids =
                std::to_string(id) + "," + std::to_string(id + 1) + "," + std::to_string(id + 2);
            const std::string sql =
                "BEGIN; INSERT INTO logs(id, text) SELECT value, hex(randomblob(600)) FROM "
                "json_each('[" +
                ids + "]'); UPDATE settings SET version = version + 1; COMMIT;";
            if (Exec(db, sql) != SQLITE_OK) _exit(2);
            Report(fd, id);
          }
        },
        RandomDelay(60), /*after_first_report=*/round % 2 == 0);
    for (int32_t id : reports) committed.insert({id, id + 1, id + 2});
    next_id = first + 3 * static_cast<int32_t>(reports.size()) + 3000;

    int rc = -1;
    sqlite3* db = OpenDiary(path_, "pw", &rc, false);
    ASSERT_EQ(SQLITE_OK, rc) << "round " << round;
    ASSERT_EQ("ok", Query(db, "PRAGMA integrity_check")) << "round " << round;
    std::string list = "0";
    for (int32_t id : committed) list += "," + std::to_string(id);
    ASSERT_EQ(std::to_string(committed.size()),
              Query(db, "SELECT count(*) FROM logs WHERE id >= 1000 AND id IN (" + list + ")"))
        << "round " << round;
    // Rows of the transaction in flight are all there or all missing.
    ASSERT_EQ("0", Query(db,
                         "SELECT count(*) FROM (SELECT id/3 AS g, count(*) AS n FROM logs "
                         "WHERE id >= 1000 GROUP BY (id - 1000) / 3) WHERE n != 3"));
    sqlite3_close_v2(db);
  }
  EXPECT_GT(committed.size(), 0u);
}

// The child cycles the key: change (A to B), removal (B to none), addition
// (none to A).
TEST_F(CipherCrashTest, KilledReKeyLeavesTheOldOrTheNewPassword) {
  const std::string cycle[3] = {"A", "B", ""};
  MakeDiary(path_, "A", 300);
  int current = 0;
  for (int round = 0; round < 32; ++round) {
    const int start = current;
    auto reports = RunAndKill(
        [&](int fd) {
          sqlite3* db = OpenDiary(path_, cycle[start], nullptr, false);
          if (db == nullptr) _exit(1);
          static const char* const kModes[4] = {"wal", "delete", "truncate", "persist"};
          if (Query(db, std::string("PRAGMA journal_mode=") + kModes[round % 4]) !=
              kModes[round % 4]) {
            _exit(1);
          }
          // A small page cache spills pages during the rewrite, so that the
          // journal grows several segments.
          if (round % 2 == 1) Exec(db, "PRAGMA cache_size=4");
          for (int now = start;;) {
            // A writer first, on the connection that re-keys.
            if (Exec(db, "BEGIN; UPDATE logs SET text = substr(text, 1, 300) || '.'; COMMIT") !=
                SQLITE_OK) {
              _exit(2);
            }
            const int next = (now + 1) % 3;
            if (sqlite3_rekey(db, cycle[next].data(), static_cast<int>(cycle[next].size())) !=
                SQLITE_OK) {
              _exit(2);
            }
            now = next;
            Report(fd, now);
          }
        },
        RandomDelay(150));
    const int last = reports.empty() ? start : reports.back();
    const int in_flight = (last + 1) % 3;
    int rc = -1;
    sqlite3* db = OpenDiary(path_, cycle[last], &rc, false);
    current = last;
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = OpenDiary(path_, cycle[in_flight], &rc, false);
      ASSERT_EQ(SQLITE_OK, rc) << "round " << round << ": neither '" << cycle[last] << "' nor '"
                               << cycle[in_flight] << "' opens the diary";
      current = in_flight;
    }
    ASSERT_EQ("300", Query(db, "SELECT count(*) FROM logs")) << "round " << round;
    ASSERT_EQ("ok", Query(db, "PRAGMA integrity_check")) << "round " << round;
    sqlite3_close_v2(db);
  }
}

}  // namespace
}  // namespace quorvane
