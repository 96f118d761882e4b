// Engines without the key (the stock sqlite3 shell, python3's sqlite3) meet
// a diary left by a killed writer: they must not find its logs, and the
// program then recovers every committed row. Plain files written through
// the VFS keep the engine's own log names, which those engines recover.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

// Checks that a diary whose killed writer left hot logs stays opaque to engines without the key,
// and that plain files keep the engine's own log names. Each case builds a diary with MakeDiary,
// leaves a hot WAL or journal, runs the stock shell or python3 as shell commands, and reopens the
// diary with OpenDiary to count the recovered rows. FolderBytes snapshots taken before and after
// the keyless engines run prove those engines changed no file. The super-journal case registers a
// copy of the cipher VFS whose xDelete kills the process at the commit point.
const char* const kStockShell = "sqlite3 -version";
const char* const kPython = "python3 -c 'import sqlite3'";

// Every file in the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const std::string& folder) {
  // Keyed by file name, so two snapshots compare equal regardless of the order in which the
  // directory is listed.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

// The input sits between single quotes in the command, so it must contain none; the queries below
// use double quotes for their LIKE patterns for this reason.
std::string StockShell(const std::string& path, const std::string& input) {
  return CommandOutput("echo '" + input + "' | sqlite3 '" + path + "'");
}

// Connects through python's default VFS with no key, passing the SQL as argv[2] between double
// quotes.
std::string Python(const std::string& path, const std::string& sql) {
  return CommandOutput(
      "python3 -c 'import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n"
      "print(db.execute(sys.argv[2]).fetchall())\n"
      "db.close()' '" +
      path + "' \"" + sql + "\"");
}

class CipherStockEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_TOOL(kStockShell);
    VELMORA_REQUIRE_TOOL(kPython);
  }
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
};

TEST_F(CipherStockEngineTest, EnginesWithoutTheKeyNeitherFindNorChangeHotLogs) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "hot WAL" : "hot journal");
    MakeDiary(path_, "pw", 400);
    sqlite3* db = OpenDiary(path_, "pw", nullptr, false);
    const std::string before = Query(db, "SELECT group_concat(text) FROM logs");
    sqlite3_close_v2(db);
    // The WAL must hold more than 500 pages of 4096 bytes.
    if (wal) {
      LeaveHotWal(path_, "pw", 500);
      ASSERT_GT(ReadFile(path_ + kCipherWal).size(), 500u * 4096);
    } else {
      LeaveHotJournal(path_, "pw");
      ASSERT_NE(0, ReadFile(path_ + kCipherJournal).at(0));
    }
    // Snapshot taken before any keyless engine touches the folder.
    const auto files = FolderBytes(folder_.File(""));
    EXPECT_NE(std::string::npos, StockShell(path_, ".tables").find("file is not a database"));
    EXPECT_NE(std::string::npos,
              StockShell(path_, "SELECT count(*) FROM logs;").find("file is not a database"));
    EXPECT_NE(std::string::npos,
              Python(path_, "SELECT count(*) FROM logs").find("file is not a database"));
    EXPECT_EQ(files, FolderBytes(folder_.File(""))) << "files changed";

    int rc = -1;
    db = OpenDiary(path_, "pw", &rc, false);
    ASSERT_EQ(SQLITE_OK, rc);
    // With a WAL, recovery keeps the 500 logged rows on top of the 400, giving 900. With a
    // journal, the transaction rolls back to the 400 rows, and their text is unchanged.
    EXPECT_EQ(wal ? "900" : "400", Query(db, "SELECT count(*) FROM logs"));
    if (!wal) {
      EXPECT_EQ(before, Query(db, "SELECT group_concat(text) FROM logs"));
    }
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
    sqlite3_close_v2(db);
    // Emptying the folder lets the next iteration's MakeDiary start from nothing.
    for (const auto& [name, bytes] : FolderBytes(folder_.File(""))) {
      std::filesystem::remove(folder_.File(name));
    }
  }
}

TEST_F(CipherStockEngineTest, PlainFilesThroughTheVfsKeepLogsTheStockShellRecovers) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "hot WAL" : "hot journal");
    // An empty key makes a plain file, whose logs must carry the engine's -wal and -journal names
    // rather than the cipher's.
    MakeDiary(path_, "", 400);
    if (wal) {
      LeaveHotWal(path_, "", 30);
      ASSERT_TRUE(Exists(path_ + "-wal"));
    } else {
      LeaveHotJournal(path_, "");
      ASSERT_TRUE(Exists(path_ + "-journal"));
    }
    EXPECT_FALSE(Exists(path_ + kCipherWal));
    EXPECT_FALSE(Exists(path_ + kCipherJournal));
    // Recovery through the WAL adds its 30 rows to the 400; a hot journal rolls back to 400.
    EXPECT_EQ(wal ? "430" : "400", StockShell(path_, "SELECT count(*) FROM logs;"));
    EXPECT_EQ("0", StockShell(path_, "SELECT count(*) FROM logs WHERE text LIKE \"%x\";"));
    EXPECT_EQ("ok", StockShell(path_, "PRAGMA integrity_check;"));
    for (const auto& [name, bytes] : FolderBytes(folder_.File(""))) {
      std::filesystem::remove(folder_.File(name));
    }
  }
}

TEST_F(CipherStockEngineTest, LogsTakeTheDiarysPermissions) {
  for (const mode_t mode : {0600, 0640}) {
    MakeDiary(path_, "pw", 20);
    // The mode is set after the diary exists, so the WAL created next must copy it from the diary.
    ASSERT_EQ(0, chmod(path_.c_str(), mode));
    LeaveHotWal(path_, "pw", 3);
    struct stat st;
    ASSERT_EQ(0, stat((path_ + kCipherWal).c_str(), &st));
    EXPECT_EQ(mode, st.st_mode & 0777);
    for (const auto& [name, bytes] : FolderBytes(folder_.File(""))) {
      std::filesystem::remove(folder_.File(name));
    }
  }
}

// A transaction over the diary and an attached plain file writes a
// super-journal naming both journals by the engine's names. The writer is
// killed inside COMMIT, just before the super-journal goes (not committed)
// or just after (committed).
enum class KillPoint { kBeforeCommitPoint, kAfterCommitPoint };
// Globals, because the xDelete callback receives no user data; the child sets them before it
// registers the shim.
KillPoint g_kill_point;
int g_report_fd = -1;
int (*g_real_delete)(sqlite3_vfs*, const char*, int) = nullptr;

int DeleteThenMaybeDie(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  // Only the super-journal's name contains "-mj".
  const bool super = std::strstr(name, "-mj") != nullptr;
  // Dying before the deletion leaves the super-journal in place, so recovery rolls both files
  // back.
  if (super && g_kill_point == KillPoint::kBeforeCommitPoint) {
    Report(g_report_fd, 1);
    raise(SIGKILL);
  }
  const int rc = g_real_delete(vfs, name, sync_dir);
  // Once the super-journal is gone the transaction counts as committed; dying here must keep both
  // changes.
  if (super) {
    Report(g_report_fd, 1);
    raise(SIGKILL);
  }
  return rc;
}

TEST_F(CipherStockEngineTest, TransactionWithAnAttachedFileKilledInCommit) {
  for (const KillPoint point : {KillPoint::kBeforeCommitPoint, KillPoint::kAfterCommitPoint}) {
    const bool committed = point == KillPoint::kAfterCommitPoint;
    SCOPED_TRACE(committed ? "after the commit point" : "before the commit point");
    const std::string plain = folder_.File("plain.db");
    MakeDiary(path_, "pw", 300);
    ASSERT_EQ(
        "", CommandOutput("sqlite3 '" + plain + "' 'CREATE TABLE t(x); INSERT INTO t VALUES(1)'"));
    sqlite3* db = OpenDiary(path_, "pw", nullptr, false);
    ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA journal_mode=DELETE"));
    sqlite3_close_v2(db);

    const int32_t reached = KillAfterReport([&](int fd) {
      g_report_fd = fd;
      // Static, because a registered VFS must outlive its registration. It is a copy of the cipher
      // VFS, so only xDelete differs.
      static sqlite3_vfs shim = *sqlite3_vfs_find(kCipherVfsName);
      shim.zName = "velmora_cipher_killed_in_commit";
      g_real_delete = shim.xDelete;
      shim.xDelete = DeleteThenMaybeDie;
      g_kill_point = point;
      // The 0 registers the shim without making it the default VFS.
      sqlite3_vfs_register(&shim, 0);
      sqlite3* child = nullptr;
      if (sqlite3_open_v2(path_.c_str(), &child, SQLITE_OPEN_READWRITE, shim.zName) != SQLITE_OK ||
          sqlite3_key(child, "pw", 2) != SQLITE_OK) {
        _exit(1);
      }
      // Attaching a second file makes the transaction span two databases, which is what makes the
      // engine write a super-journal.
      Exec(child,
           "ATTACH '" + plain +
               "' AS p; PRAGMA p.journal_mode=DELETE; PRAGMA cache_size=2;"
               "BEGIN; UPDATE logs SET text = text || 'x'; INSERT INTO p.t VALUES(2); COMMIT");
      _exit(2);  // never reached: COMMIT dies in the super-journal's deletion
    });
    ASSERT_EQ(1, reached) << "killed in the super-journal's deletion";
    // The diary's log uses the cipher's name, so nothing under the engine's journal name may
    // appear beside it.
    ASSERT_FALSE(Exists(path_ + "-journal"));

    int rc = -1;
    db = OpenDiary(path_, "pw", &rc, false);
    ASSERT_EQ(SQLITE_OK, rc);
    // Either all 300 rows carry the appended x or none do.
    EXPECT_EQ(committed ? "300" : "0", Query(db, "SELECT count(*) FROM logs WHERE text LIKE '%x'"));
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
    sqlite3_close_v2(db);
    EXPECT_EQ(committed ? "2" : "1", StockShell(plain, "SELECT count(*) FROM t;"));
    for (const auto& [name, bytes] : FolderBytes(folder_.File(""))) {
      std::filesystem::remove(folder_.File(name));
    }
  }
}

}  // namespace
}  // namespace quorvane
