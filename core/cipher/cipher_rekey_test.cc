/*
 * Drives sqlite3_rekey through its cases on diaries made by the shared helpers, reopening the file
 * afterwards to prove which key works. A new key rewrites every page, removing the key leaves a
 * file the stock engine opens, adding one sets the page reserve, and a re-key that is refused or
 * fails keeps the old key. A rollback just before and a still-empty file are covered too.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

int Reserve(sqlite3* db) {
  // A negative value asks the file control for the current reserve without changing it; -1 stays
  // when the call fails.
  int reserve = -1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  return reserve;
}

int Rekey(sqlite3* db, const std::string& password) {
  // Passes the password's bytes and length, so an empty string means removing the key.
  return sqlite3_rekey(db, password.data(), static_cast<int>(password.size()));
}

class CipherRekeyTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
};

TEST_F(CipherRekeyTest, NewKeyRewritesEveryPageAndTheOldOneStopsWorking) {
  MakeDiary(path_, "old", 100);
  const auto before = ReadFile(path_);
  sqlite3* db = OpenDiary(path_, "old", nullptr, false);
  ASSERT_EQ(SQLITE_OK, Rekey(db, "new"));
  // The rebuild runs in DELETE mode, yet the diary's WAL mode must come back afterwards.
  EXPECT_EQ("wal", Query(db, "PRAGMA journal_mode"));
  EXPECT_EQ("100", Query(db, "SELECT count(*) FROM logs"));
  ASSERT_EQ(SQLITE_OK, Exec(db, "INSERT INTO logs(text) VALUES('after the change')"));
  sqlite3_close_v2(db);

  const auto after = ReadFile(path_);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_NE(0, std::memcmp(before.data(), after.data(), 16)) << "new salt";
  // Every 4096-byte page must differ, page 1 included, proving the rebuild wrote all of them under
  // the new key.
  for (size_t page = 0; page < after.size() / 4096; ++page) {
    EXPECT_NE(0, std::memcmp(before.data() + page * 4096, after.data() + page * 4096, 4096))
        << page;
  }
  int rc = -1;
  db = OpenDiary(path_, "old", &rc, false);
  // The old key now fails the open with kCipherAuth instead of opening the file.
  EXPECT_EQ(kCipherAuth, rc);
  sqlite3_close_v2(db);
  db = OpenDiary(path_, "new", &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("101", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  EXPECT_EQ(kPageReserve, Reserve(db));
  sqlite3_close_v2(db);
}

TEST_F(CipherRekeyTest, RemovingTheKeyLeavesAFileTheStockEngineOpens) {
  MakeDiary(path_, "old", 60);
  sqlite3* db = OpenDiary(path_, "old", nullptr, false);
  // Objects beyond tables: an index, a view, a trigger, an AUTOINCREMENT
  // sequence, gaps in the row ids and the header's version fields.
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "CREATE INDEX logs_text ON logs(text); CREATE VIEW first_logs AS "
                            "SELECT * FROM logs WHERE id < 5; CREATE TABLE counted(n INTEGER "
                            "PRIMARY KEY AUTOINCREMENT, v); CREATE TRIGGER count_logs AFTER "
                            "INSERT ON logs BEGIN INSERT INTO counted(v) VALUES(new.id); END;"
                            "DELETE FROM logs WHERE id % 7 = 0; INSERT INTO logs(text) "
                            "VALUES('fires the trigger'); PRAGMA user_version=77;"
                            "PRAGMA auto_vacuum=FULL; VACUUM"));
  // Captured after the trigger's insert took id 61, so the later 'after' row becomes 62 in the
  // stock-engine check below.
  const std::string rows = Query(db, "SELECT group_concat(id) FROM logs");
  ASSERT_EQ(SQLITE_OK, sqlite3_rekey(db, nullptr, 0));
  EXPECT_EQ(rows, Query(db, "SELECT group_concat(id) FROM logs"));
  // Ids 1 to 4 survive the deletion of multiples of 7, so the view still sees four rows.
  EXPECT_EQ("4", Query(db, "SELECT count(*) FROM first_logs"));
  EXPECT_EQ(SQLITE_OK, Exec(db, "INSERT INTO logs(text) VALUES('after')"));
  // The trigger survived the copy: it fired once before the change and once for 'after'.
  EXPECT_EQ("2", Query(db, "SELECT max(n) FROM counted"));
  EXPECT_EQ("77", Query(db, "PRAGMA user_version"));
  // 1 is FULL: the plain copy kept the diary's auto_vacuum setting.
  EXPECT_EQ("1", Query(db, "PRAGMA auto_vacuum"));
  sqlite3_close_v2(db);

  const auto bytes = ReadFile(path_);
  ASSERT_GE(bytes.size(), 100u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), kSqliteFileMagic, 16));
  // Byte 20 of the SQLite header holds the reserved bytes per page.
  EXPECT_EQ(0, bytes[20]) << "no reserved bytes";
  EXPECT_FALSE(Exists(path_ + "-plain"));
  sqlite3* plain = nullptr;
  // Opened with the default VFS and no key: the file must be an ordinary SQLite database.
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path_.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr));
  EXPECT_EQ(rows + ",62", Query(plain, "SELECT group_concat(id) FROM logs"));
  EXPECT_EQ("ok", Query(plain, "PRAGMA integrity_check"));
  EXPECT_EQ("wal", Query(plain, "PRAGMA journal_mode"));
  sqlite3_close_v2(plain);
}

TEST_F(CipherRekeyTest, AddingAKeyToAPlainFile) {
  MakeDiary(path_, "", 40);
  sqlite3* db = OpenDiary(path_, "", nullptr, false);
  // A plain diary has no reserve; the re-key must set kPageReserve before VACUUM rebuilds the
  // pages.
  EXPECT_EQ(0, Reserve(db));
  ASSERT_EQ(SQLITE_OK, Rekey(db, "added"));
  EXPECT_EQ(kPageReserve, Reserve(db));
  EXPECT_EQ("40", Query(db, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(db);
  const auto bytes = ReadFile(path_);
  EXPECT_NE(0, std::memcmp(bytes.data(), kSqliteFileMagic, 16));
  int rc = -1;
  db = OpenDiary(path_, "added", &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("40", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
  db = OpenDiary(path_, "", &rc, false);
  // The empty key no longer opens the file once it is keyed.
  EXPECT_NE(SQLITE_OK, rc);
  sqlite3_close_v2(db);
}

TEST_F(CipherRekeyTest, RefusedWhileAnotherConnectionOrATransactionIsOpen) {
  MakeDiary(path_, "old", 5);
  sqlite3* a = OpenDiary(path_, "old", nullptr, false);
  sqlite3* b = OpenDiary(path_, "old", nullptr, false);
  EXPECT_EQ("5", Query(b, "SELECT count(*) FROM logs"));
  // Leaving WAL mode needs the only connection, so the open connection b makes the re-key answer
  // SQLITE_BUSY and leaves the key unchanged for both.
  EXPECT_EQ(SQLITE_BUSY, Rekey(a, "new"));
  EXPECT_EQ("5", Query(a, "SELECT count(*) FROM logs"));
  EXPECT_EQ(SQLITE_OK, Exec(b, "INSERT INTO logs(text) VALUES('still old key')"));
  sqlite3_close_v2(b);

  ASSERT_EQ(SQLITE_OK, Exec(a, "BEGIN"));
  // An open transaction is refused before anything is touched.
  EXPECT_EQ(SQLITE_ERROR, Rekey(a, "new"));
  ASSERT_EQ(SQLITE_OK, Exec(a, "COMMIT"));
  // The failed attempts put the journal mode back.
  EXPECT_EQ("wal", Query(a, "PRAGMA journal_mode"));
  sqlite3_close_v2(a);

  int rc = -1;
  sqlite3* db = OpenDiary(path_, "old", &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("6", Query(db, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(db);
}

// A re-key that cannot finish (a statement of the connection still reading)
// leaves the file under its old key, whichever way it would have gone.
TEST_F(CipherRekeyTest, FailedReKeyKeepsTheOldKey) {
  // Both a new key, rebuilt by VACUUM, and removing the key, done by copy and backup, are tried
  // under each journal mode.
  for (const std::string& target : {std::string("new"), std::string()}) {
    for (const char* mode : {"WAL", "DELETE"}) {
      MakeDiary(path_, "old", 30);
      sqlite3* db = OpenDiary(path_, "old", nullptr, false);
      ASSERT_EQ(SQLITE_OK, Exec(db, std::string("PRAGMA journal_mode=") + mode));
      sqlite3_stmt* reading = nullptr;
      ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT id FROM logs", -1, &reading, nullptr));
      // The statement stays mid-step, holding a read open on the connection during the re-key.
      ASSERT_EQ(SQLITE_ROW, sqlite3_step(reading));
      EXPECT_NE(SQLITE_OK, Rekey(db, target)) << mode << " '" << target << "'";
      sqlite3_finalize(reading);
      EXPECT_EQ("30", Query(db, "SELECT count(*) FROM logs"));
      EXPECT_EQ(SQLITE_OK, Exec(db, "INSERT INTO logs(text) VALUES('still writable')"));
      sqlite3_close_v2(db);
      // No plain copy lies beside the diary after a failed removal.
      EXPECT_FALSE(Exists(path_ + "-plain"));

      int rc = -1;
      db = OpenDiary(path_, "old", &rc, false);
      ASSERT_EQ(SQLITE_OK, rc) << mode << " '" << target << "'";
      EXPECT_EQ("31", Query(db, "SELECT count(*) FROM logs"));
      EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
      sqlite3_close_v2(db);
      // Removes the diary and its logs so the next round starts from a fresh file.
      std::filesystem::remove(path_);
      std::filesystem::remove(path_ + kCipherWal);
      std::filesystem::remove(path_ + "-shm");
    }
  }
}

// Journal modes that keep the journal open between transactions: an earlier
// ROLLBACK (which played journal images back) has no say over which key the
// re-key writes with.
TEST_F(CipherRekeyTest, ReKeyAfterARollbackInAJournalKeptOpen) {
  for (const char* setup : {"PRAGMA journal_mode=PERSIST",
                            "PRAGMA locking_mode=EXCLUSIVE; "
                            "PRAGMA journal_mode=DELETE"}) {
    MakeDiary(path_, "old", 30);
    sqlite3* db = OpenDiary(path_, "old", nullptr, false);
    ASSERT_EQ(SQLITE_OK, Exec(db, setup));
    // A cache of two pages forces the update to spill pages to the file, so the ROLLBACK must play
    // journal images back.
    ASSERT_EQ(SQLITE_OK,
              Exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE logs SET text = upper(text)"));
    ASSERT_EQ(SQLITE_OK, Exec(db, "ROLLBACK"));
    // Re-keying right after that playback must write with the new key only.
    ASSERT_EQ(SQLITE_OK, Rekey(db, "new")) << setup;
    EXPECT_EQ("30", Query(db, "SELECT count(*) FROM logs")) << setup;
    sqlite3_close_v2(db);

    int rc = -1;
    db = OpenDiary(path_, "new", &rc, false);
    EXPECT_EQ(SQLITE_OK, rc) << setup;
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check")) << setup;
    sqlite3_close_v2(db);
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + kCipherJournal);
    std::filesystem::remove(path_ + kCipherWal);
    std::filesystem::remove(path_ + "-shm");
  }
}

TEST_F(CipherRekeyTest, EmptyFileTakesTheNewKeyAtOnce) {
  sqlite3* db = OpenDiary(path_, "first");
  // With no page written yet, RekeyLocked takes its empty-file branch: it installs the new key and
  // sets the reserve without a rebuild.
  ASSERT_EQ(SQLITE_OK, Rekey(db, "second"));
  // The first pages ever written go out under the second key.
  ASSERT_EQ(SQLITE_OK, Exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"));
  sqlite3_close_v2(db);
  int rc = -1;
  db = OpenDiary(path_, "second", &rc, false);
  EXPECT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("1", Query(db, "SELECT x FROM t"));
  sqlite3_close_v2(db);
}

}  // namespace
}  // namespace quorvane
