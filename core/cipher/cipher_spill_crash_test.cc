// Transactions larger than the engine's page cache: pages spill into the log
// (or the file) before COMMIT, and pages rewritten after they spilled make
// the engine rewrite log frames and checksum them again at COMMIT. A writer
// killed right after COMMIT returns, or at a random moment, leaves every
// committed row readable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

struct SpillCase {
  const char* mode;
  bool small_cache;  // 5 pages, else the engine's default (about 2 MB)
  bool checkpoint;   // a checkpoint after COMMIT, before the kill
};

std::string Name(const SpillCase& c) {
  return std::string(c.mode) + (c.small_cache ? "/cache 5" : "/default cache") +
         (c.checkpoint ? "/checkpointed" : "");
}

// One transaction in group `group`: `rows` rows inserted, then every
// seventh rewritten (its page spilled long before), all in one COMMIT.
std::string GroupTransaction(int group, int rows, int bytes) {
  const std::string g = std::to_string(group);
  return "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(rows) + ") INSERT INTO t(grp, rewritten, b) SELECT " + g +
         ", 0, randomblob(" + std::to_string(bytes) +
         ") FROM n; UPDATE t SET rewritten = 1, b = randomblob(" + std::to_string(bytes) +
         ") WHERE grp = " + g + " AND a % 7 = 0; COMMIT;";
}

// The rows of a group committed whole: `rows` of them, every seventh
// rewritten.
std::string GroupCheck(int group) {
  return "SELECT count(*) || '/' || ifnull(sum(rewritten = (a % 7 = 0)), 0) FROM t WHERE grp = " +
         std::to_string(group);
}

std::string Expected(int rows) { return std::to_string(rows) + "/" + std::to_string(rows); }

void PrintTo(const SpillCase& c, std::ostream* os) { *os << Name(c); }

sqlite3* OpenWriter(const std::string& path, const SpillCase& c) {
  sqlite3* db = OpenDiary(path, "pw", nullptr, false);
  if (db == nullptr || Query(db, std::string("PRAGMA journal_mode=") + c.mode) != c.mode) {
    return nullptr;
  }
  if (c.small_cache && Exec(db, "PRAGMA cache_size=5") != SQLITE_OK) return nullptr;
  return db;
}

void MakeTable(const std::string& path) {
  sqlite3* db = OpenDiary(path, "pw");
  ASSERT_NE(nullptr, db);
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "CREATE TABLE t(a INTEGER PRIMARY KEY, grp INTEGER, rewritten "
                            "INTEGER, b BLOB)"));
  sqlite3_close_v2(db);
}

class CipherSpillCrashTest : public ::testing::TestWithParam<SpillCase> {
 protected:
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
};

TEST_P(CipherSpillCrashTest, KilledRightAfterCommitKeepsTheTransaction) {
  const SpillCase c = GetParam();
  SCOPED_TRACE(Name(c));
  MakeTable(path_);
  // Well beyond the cache: 300 rows of 1,000 bytes against 5 pages, 700
  // rows of 4,000 bytes against the default 2 MB.
  const int rows = c.small_cache ? 300 : 700;
  const int bytes = c.small_cache ? 1000 : 4000;
  const int32_t done = KillAfterReport([&](int fd) {
    sqlite3* db = OpenWriter(path_, c);
    // Without a checkpoint the log alone holds the transactions.
    if (db == nullptr || Exec(db, "PRAGMA wal_autocheckpoint=0") != SQLITE_OK) _exit(1);
    for (int group = 1; group <= 2; ++group) {
      if (Exec(db, GroupTransaction(group, rows, bytes)) != SQLITE_OK) _exit(2);
    }
    if (c.checkpoint && Exec(db, "PRAGMA wal_checkpoint(PASSIVE)") != SQLITE_OK) _exit(3);
    Report(fd, 2);
    pause();
  });
  ASSERT_EQ(2, done);
  int rc = -1;
  sqlite3* db = OpenDiary(path_, "pw", &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  EXPECT_EQ(Expected(rows), Query(db, GroupCheck(1)));
  EXPECT_EQ(Expected(rows), Query(db, GroupCheck(2)));
  sqlite3_close_v2(db);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CipherSpillCrashTest,
    ::testing::Values(SpillCase{"wal", true, false}, SpillCase{"wal", false, false},
                      SpillCase{"wal", true, true}, SpillCase{"wal", false, true},
                      SpillCase{"delete", true, false}, SpillCase{"delete", false, false},
                      SpillCase{"truncate", true, false}, SpillCase{"truncate", false, false},
                      SpillCase{"persist", true, false}, SpillCase{"persist", false, false}));

// Writers of large transactions killed at random moments, in every mode,
// one after another on the same diary: every group reported committed is
// there whole, the group in flight whole or absent.
TEST(CipherSpillCrashRandomTest, KilledAtRandomMomentsLosesNoCommittedGroup) {
  TempFolder folder;
  const std::string path = folder.File("diary.db");
  MakeTable(path);
  std::mt19937 random(CrashSeed());
  const SpillCase cases[4] = {{"wal", true, false},
                              {"delete", true, false},
                              {"truncate", true, false},
                              {"persist", true, false}};
  std::vector<int> committed;
  int next_group = 1;
  for (int round = 0; round < 12; ++round) {
    const SpillCase c = cases[round % 4];
    const int first = next_group;
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      sqlite3* db = OpenWriter(path, c);
      if (db == nullptr) _exit(1);
      Exec(db, "PRAGMA wal_autocheckpoint=100");
      for (int group = first;; ++group) {
        if (Exec(db, GroupTransaction(group, 120, 1000)) != SQLITE_OK) _exit(2);
        Report(fds[1], group);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 120000)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    int32_t group = 0;
    while (read(fds[0], &group, sizeof(group)) == static_cast<ssize_t>(sizeof(group))) {
      committed.push_back(group);
      next_group = group + 1;
    }
    close(fds[0]);
    const int in_flight = next_group;
    next_group += 1;

    int rc = -1;
    sqlite3* db = OpenDiary(path, "pw", &rc, false);
    ASSERT_EQ(SQLITE_OK, rc) << "round " << round << " " << Name(c);
    ASSERT_EQ("ok", Query(db, "PRAGMA integrity_check")) << "round " << round << " " << Name(c);
    for (int g : committed) {
      ASSERT_EQ(Expected(120), Query(db, GroupCheck(g)))
          << "group " << g << ", round " << round << " " << Name(c);
    }
    const std::string flight = Query(db, GroupCheck(in_flight));
    EXPECT_TRUE(flight == "0/0" || flight == Expected(120)) << flight;
    sqlite3_close_v2(db);
  }
}

}  // namespace
}  // namespace quorvane
