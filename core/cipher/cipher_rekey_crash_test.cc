// A re-key killed at each of its steps (every write, sync, truncation and
// deletion it makes to the diary and its logs, in turn) leaves a diary that
// exactly one of the two keys opens, with every row, whether the key is
// given through sqlite3_key or in the file's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

int g_steps_left = 0;

void KillAtStep() {
  if (--g_steps_left == 0) raise(SIGKILL);
}

// Runs the re-key from `from` to `to` in a child killed before its
// `kill_at`-th step; true when the re-key finished first.
bool RekeyKilledAt(const std::string& path, const std::string& mode, const std::string& from,
                   const std::string& to, int kill_at) {
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = OpenDiary(path, from, nullptr, false);
    if (db == nullptr || Query(db, "PRAGMA journal_mode=" + mode) != mode) _exit(1);
    // A writer first, on the connection that re-keys, its pages spilling.
    if (Exec(db, "PRAGMA cache_size=4; UPDATE logs SET text = substr(text, 1, 200) || 'x'") !=
        SQLITE_OK) {
      _exit(1);
    }
    g_steps_left = kill_at;
    cipher_internal::SetDurableStepHook(KillAtStep);
    const int rc = sqlite3_rekey(db, to.data(), static_cast<int>(to.size()));
    cipher_internal::SetDurableStepHook(nullptr);
    _exit(rc == SQLITE_OK ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "re-key failed at " << kill_at;
  return true;
}

// The diary opened with `key` in its name, as the shell and other programs
// key it; null when the open fails.
sqlite3* OpenByName(const std::string& path, const std::string& key, int* result) {
  char* uri = sqlite3_mprintf("file:%s?vfs=%s&key=%s", path.c_str(), kCipherVfsName, key.c_str());
  sqlite3* db = nullptr;
  *result = sqlite3_open_v2(uri, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
  sqlite3_free(uri);
  return db;
}

// Whether `key` opens the diary with all its rows, keyed through
// sqlite3_key or by name.
bool KeyOpens(const std::string& path, const std::string& key, bool by_name, int rows) {
  int rc = -1;
  sqlite3* db =
      by_name && !key.empty() ? OpenByName(path, key, &rc) : OpenDiary(path, key, &rc, false);
  const bool opens = rc == SQLITE_OK &&
                     Query(db, "SELECT count(*) FROM logs") == std::to_string(rows) &&
                     Query(db, "PRAGMA integrity_check") == "ok";
  sqlite3_close_v2(db);
  return opens;
}

// Which of the keys opens the diary with all its rows (-1: none, 2: both),
// or -2 when the two ways of keying disagree.
int WhichKeyOpens(const std::string& path, const std::string keys[2], int rows) {
  int opened = -1;
  for (int k = 0; k < 2; ++k) {
    const bool by_name = KeyOpens(path, keys[k], true, rows);
    if (by_name != KeyOpens(path, keys[k], false, rows)) return -2;
    if (by_name) opened = opened == -1 ? k : 2;
  }
  return opened;
}

struct RekeyCase {
  const char* mode;
  const char* from;
  const char* to;
};

void PrintTo(const RekeyCase& c, std::ostream* os) {
  *os << c.mode << " '" << c.from << "' to '" << c.to << "'";
}

class CipherRekeyCrashTest : public ::testing::TestWithParam<RekeyCase> {
 protected:
  TempFolder folder_{TempFolder::MemoryBacked()};
  std::string path_ = folder_.File("diary.db");
};

TEST_P(CipherRekeyCrashTest, KilledAtEachStepExactlyOneKeyOpensEveryRow) {
  const RekeyCase c = GetParam();
  const std::string keys[2] = {c.from, c.to};
  constexpr int kRows = 20;
  MakeDiary(path_, c.from, kRows);
  int current = 0;  // the key the diary has now
  bool finished = false;
  for (int step = 1; !finished && step < 2000; ++step) {
    finished = RekeyKilledAt(path_, c.mode, keys[current], keys[1 - current], step);
    const int opens = WhichKeyOpens(path_, keys, kRows);
    ASSERT_TRUE(opens == 0 || opens == 1)
        << c.mode << " '" << keys[current] << "' to '" << keys[1 - current] << "' killed at step "
        << step << ": "
        << (opens == 2    ? "both keys open it"
            : opens == -2 ? "a key opens it by sqlite3_key but not in the name, or the reverse"
                          : "neither key opens it");
    if (finished) {
      EXPECT_EQ(1 - current, opens) << "finished at step " << step;
    }
    // The next round starts from what this one left.
    current = opens;
  }
  EXPECT_TRUE(finished);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CipherRekeyCrashTest,
    ::testing::Values(RekeyCase{"delete", "old", "new"}, RekeyCase{"truncate", "old", "new"},
                      RekeyCase{"persist", "old", "new"}, RekeyCase{"wal", "old", "new"},
                      RekeyCase{"delete", "old", ""}, RekeyCase{"persist", "", "new"}));

}  // namespace
}  // namespace quorvane
