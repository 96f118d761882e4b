/*
 * Exercises opening, creating, closing, password checks, locking and shutdown of diary databases
 * through the SQL* connection functions, on unencrypted files in a temporary folder. Each AppCore
 * keeps its own connection per path text, and GetDatabase and CountOpenDatabases show what it
 * holds. The fixture records every path a test opens and closes it on both cores in TearDown, so a
 * test that stops early leaves no connection behind. SqliteShell reads a file from outside the
 * connection, once the connection is closed or from a second process, to check journal mode, rows
 * and schema.
 */
#include "core/database_connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_key.h"
#include "core/sql_query.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::DiarySchemaStatements;
using testing::SqliteShell;

// Passed where the cipher-text password goes, so every diary made in this file is unencrypted, as
// the shell reads of its tables show.
const std::u16string kNoPassword;

class DatabaseConnectionTest : public ::testing::Test {
 protected:
  // Closes every tracked path on both cores, including paths a core never opened; SQLClose on such
  // a path still returns true (see ClosingAPathThatIsNotOpenIsTrue).
  void TearDown() override {
    for (AppCore* core : {&core_, &other_core_}) {
      for (const std::u16string& path : opened_) SQLClose(*core, path);
    }
  }

  // Remembers the path so that the connection is closed after the test.
  std::u16string Track(const std::u16string& path) {
    opened_.push_back(path);
    return path;
  }

  std::u16string CreateDiary(AppCore& core, const std::string& name) {
    const std::u16string path = Track(Utf8ToWide(folder_ / name));
    EXPECT_TRUE(SQLCreate(core, path, kNoPassword, DiarySchemaStatements(), true, 1000));
    return path;
  }

  std::int32_t CountLogs(AppCore& core, const std::u16string& path) {
    // Counts through the connection the given core holds for the path, so it shows which core's
    // handle sees which rows.
    return SQLGetCount(core, path, "SELECT COUNT(*) FROM logs");
  }

  bool InsertLog(AppCore& core, const std::u16string& path, const std::string& guid) {
    // One statement with three bound values in column order; false when the write does not go
    // through, as when another connection holds the write lock.
    return SQLExeStatement(core, path,
                           {{"INSERT INTO logs(date, guid, text) VALUES(?, ?, ?)",
                             {std::string("2024-03-05 10:00:00"), guid, std::string("text")}}},
                           true);
  }

  ScopedTempDir folder_;
  AppCore core_;
  AppCore other_core_;
  std::vector<std::u16string> opened_;
};

TEST_F(DatabaseConnectionTest, OpenWithoutCreateOnAMissingFileFailsAndCreatesNothing) {
  // With create false a missing file is an error: no connection is registered and no file appears
  // on disk.
  const std::u16string path = Track(Utf8ToWide(folder_ / "missing.db"));
  EXPECT_FALSE(SQLOpen(core_, path, kNoPassword, false, 1000));
  EXPECT_EQ(core_.GetDatabase(path), nullptr);
  EXPECT_FALSE(std::filesystem::exists((folder_ / "missing.db")));
}

TEST_F(DatabaseConnectionTest, CreateMakesAWalFileWithFullAutoVacuum) {
  const std::u16string path = Track(Utf8ToWide(folder_ / "new.db"));
  ASSERT_TRUE(SQLOpen(core_, path, kNoPassword, true, 1000));
  EXPECT_NE(core_.GetDatabase(path), nullptr);
  EXPECT_TRUE(SQLClose(core_, path));
  EXPECT_EQ(core_.GetDatabase(path), nullptr);
  // Read by the shell after closing: creating sets WAL journaling and auto_vacuum 1, which is full
  // mode.
  EXPECT_EQ(SqliteShell((folder_ / "new.db"), "PRAGMA journal_mode;"), "wal");
  EXPECT_EQ(SqliteShell((folder_ / "new.db"), "PRAGMA auto_vacuum;"), "1");
}

TEST_F(DatabaseConnectionTest, CreatedDiaryKeepsItsRowsAcrossReopening) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  ASSERT_TRUE(InsertLog(core_, path, "g1"));
  ASSERT_TRUE(SQLClose(core_, path));
  ASSERT_TRUE(SQLOpen(core_, path, kNoPassword, false, 1000));
  EXPECT_EQ(CountLogs(core_, path), 1);
  EXPECT_EQ(SqliteShell((folder_ / "diary.db"), "SELECT guid FROM logs;"), "g1");
  EXPECT_EQ(SqliteShell((folder_ / "diary.db"), "SELECT version FROM settings;"), "1");
}

TEST_F(DatabaseConnectionTest, OpeningAnOpenPathAgainKeepsItsConnection) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  sqlite3* first = core_.GetDatabase(path);
  // A second open of an open path returns true without a new handle, even with a different last
  // argument, and the open count stays 1.
  EXPECT_TRUE(SQLOpen(core_, path, kNoPassword, false, 5));
  EXPECT_EQ(core_.GetDatabase(path), first);
  EXPECT_EQ(core_.CountOpenDatabases(), 1u);
}

TEST_F(DatabaseConnectionTest, TwoPathTextsForOneFileAreTwoConnections) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  // Connections are keyed by path text, not by file: a "./" in the text gives a second handle on
  // the same file, and a row inserted through one is counted through the other.
  const std::u16string other = Track(Utf8ToWide(folder_.path() + "./diary.db"));
  ASSERT_TRUE(SQLOpen(core_, other, kNoPassword, false, 1000));
  EXPECT_NE(core_.GetDatabase(path), core_.GetDatabase(other));
  ASSERT_TRUE(InsertLog(core_, path, "g1"));
  EXPECT_EQ(CountLogs(core_, other), 1);
}

TEST_F(DatabaseConnectionTest, TheEmptyPathIsAPrivateTemporaryDatabase) {
  const std::u16string empty = Track(u"");
  // SQLite opens an empty file name as a private temporary database, so the schema has to be
  // applied by hand before the insert.
  ASSERT_TRUE(SQLOpen(core_, empty, kNoPassword, false, 1000));
  ASSERT_TRUE(SQLExeStatement(core_, empty, DiarySchemaStatements(), true));
  EXPECT_TRUE(InsertLog(core_, empty, "g1"));
  EXPECT_EQ(CountLogs(core_, empty), 1);
  EXPECT_TRUE(SQLClose(core_, empty));
}

TEST_F(DatabaseConnectionTest, ClosingAPathThatIsNotOpenIsTrue) {
  EXPECT_TRUE(SQLClose(core_, Utf8ToWide(folder_ / "never.db")));
}

TEST_F(DatabaseConnectionTest, FailingCreateStatementsCloseThePathButLeaveTheFile) {
  const std::u16string path = Track(Utf8ToWide(folder_ / "bad.db"));
  std::vector<SqlStatementObject> statements = DiarySchemaStatements();
  statements.push_back({"CREATE TABLE oops(", {}});
  // The last statement fails to compile after the schema statements ran. The call returns false
  // and closes the path; the file stays but holds no tables, because the statements run in one
  // transaction that is rolled back.
  EXPECT_FALSE(SQLCreate(core_, path, kNoPassword, statements, true, 1000));
  EXPECT_EQ(core_.GetDatabase(path), nullptr);
  EXPECT_TRUE(std::filesystem::exists((folder_ / "bad.db")));
  // Rolled back: none of the tables was made.
  EXPECT_EQ(SqliteShell((folder_ / "bad.db"), "SELECT COUNT(*) FROM sqlite_master;"), "0");
}

TEST_F(DatabaseConnectionTest, FailingCreateStatementsCloseAPathThatWasOpenBefore) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  // A path opened before the failing call is closed as well, not left as it was.
  EXPECT_FALSE(SQLCreate(core_, path, kNoPassword, {{"NOT SQL", {}}}, true, 1000));
  EXPECT_EQ(core_.GetDatabase(path), nullptr);
}

TEST_F(DatabaseConnectionTest, RightPasswordNeedsASettingsRow) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  // The password test needs a settings row: true with one, false once the table is empty or
  // dropped, and false for a missing file, which it does not create.
  EXPECT_TRUE(SQLIsRightPassword(core_, path, u""));

  ASSERT_TRUE(SQLExeStatement(core_, path, {{"DELETE FROM settings", {}}}, true));
  EXPECT_FALSE(SQLIsRightPassword(core_, path, u""));

  ASSERT_TRUE(SQLExeStatement(core_, path, {{"DROP TABLE settings", {}}}, true));
  EXPECT_FALSE(SQLIsRightPassword(core_, path, u""));

  EXPECT_FALSE(SQLIsRightPassword(core_, Utf8ToWide(folder_ / "missing.db"), u""));
  EXPECT_FALSE(std::filesystem::exists((folder_ / "missing.db")));
}

TEST_F(DatabaseConnectionTest, PasswordTestSwitchesTheFileToWal) {
  const std::string file = (folder_ / "shell.db");
  SqliteShell(file,
              "CREATE TABLE settings(version TEXT, settings_json TEXT);"
              "INSERT INTO settings VALUES('1', '{}');");
  // The shell makes a file in rollback-journal mode; one password test leaves it in WAL mode.
  ASSERT_EQ(SqliteShell(file, "PRAGMA journal_mode;"), "delete");
  EXPECT_TRUE(SQLIsRightPassword(core_, Utf8ToWide(file), u""));
  EXPECT_EQ(SqliteShell(file, "PRAGMA journal_mode;"), "wal");
}

TEST_F(DatabaseConnectionTest, IsLockedOnlyForFilesThatCannotBeReadWithoutAKey) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  EXPECT_FALSE(SQLIsLocked(core_, path));
  EXPECT_FALSE(SQLIsLocked(core_, Utf8ToWide(folder_ / "missing.db")));

  // Locked means an existing file that cannot be read as a diary without a key: 8192 bytes of 'x'
  // are no database, and a database with no settings table counts as locked too. A missing file is
  // not locked.
  std::ofstream((folder_ / "foreign.db")) << std::string(8192, 'x');
  EXPECT_TRUE(SQLIsLocked(core_, Utf8ToWide(folder_ / "foreign.db")));

  SqliteShell((folder_ / "other.db"), "CREATE TABLE t(a);");
  EXPECT_TRUE(SQLIsLocked(core_, Utf8ToWide(folder_ / "other.db")));
}

TEST_F(DatabaseConnectionTest, SetPasswordOfAPathThatIsNotOpenIsFalse) {
  // Re-keying needs an open connection: on a path never opened it fails and creates no file.
  EXPECT_FALSE(SQLSetPassword(core_, Utf8ToWide(folder_ / "never.db"), u"secret"));
  EXPECT_FALSE(std::filesystem::exists((folder_ / "never.db")));
}

TEST_F(DatabaseConnectionTest, ShutdownWaitsUntilNoDiaryIsOpen) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  // Shutdown refuses while core_ still has a diary open and succeeds once it is closed; the next
  // SQLOpen brings the engine back, and the diary still reads with its 0 rows.
  EXPECT_FALSE(SQLShutdown());
  ASSERT_TRUE(SQLClose(core_, path));
  EXPECT_TRUE(SQLShutdown());
  // The engine starts again on the next open.
  ASSERT_TRUE(SQLOpen(core_, path, kNoPassword, false, 1000));
  EXPECT_EQ(CountLogs(core_, path), 0);
}

TEST_F(DatabaseConnectionTest, TwoCoresShareOneFileThroughTheirOwnConnections) {
  const std::u16string path = CreateDiary(core_, "diary.db");
  // Each core gets its own handle for the same path text; inserts through either are counted
  // through the other, and closing one core's handle leaves the other working.
  ASSERT_TRUE(SQLOpen(other_core_, path, kNoPassword, false, 1000));
  EXPECT_NE(core_.GetDatabase(path), other_core_.GetDatabase(path));

  ASSERT_TRUE(InsertLog(core_, path, "from-first"));
  EXPECT_EQ(CountLogs(other_core_, path), 1);
  ASSERT_TRUE(InsertLog(other_core_, path, "from-second"));
  EXPECT_EQ(CountLogs(core_, path), 2);

  // Closing one core's connection leaves the other's open.
  ASSERT_TRUE(SQLClose(core_, path));
  EXPECT_EQ(CountLogs(other_core_, path), 2);
}

TEST_F(DatabaseConnectionTest, AWriterThatNeverLetsGoEndsTheCallInsteadOfHangingIt) {
  const std::u16string path = Track(Utf8ToWide(folder_ / "busy.db"));
  // A second, raw connection takes the write lock with BEGIN IMMEDIATE and keeps it. InsertLog
  // then returns false and SQLSaveState returns kErrorWriteFault instead of waiting; after COMMIT
  // and close the next insert goes through.
  ASSERT_TRUE(SQLCreate(core_, path, kNoPassword, DiarySchemaStatements(), true, 0));

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ / "busy.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_FALSE(InsertLog(core_, path, "blocked"));
  EXPECT_EQ(SQLSaveState(core_, path, "{}"), kErrorWriteFault);

  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  EXPECT_TRUE(InsertLog(core_, path, "free"));
  EXPECT_EQ(CountLogs(core_, path), 1);
}

TEST(DatabaseKeyTest, AsciiPasswordsAreTheirOwnKeyBytesInBothForms) {
  for (const std::u16string password : {u"", u"secret", u"p@ss word 123"}) {
    SecretBytes from_password;
    // For ASCII text the key bytes equal the password's UTF-8, so the empty password gives no
    // bytes.
    KeyBytesFromPassword(password, from_password);
    EXPECT_EQ(from_password.bytes(), WideToUtf8(password));
  }
}

TEST(DatabaseKeyTest, BadCipherTextGivesAnEmptyKey) {
  SecretBytes key;
  // Text that is not base64 leaves the key with zero bytes.
  KeyBytesFromCipherText(u"%%%not base64", key);
  EXPECT_EQ(key.size(), 0);
}

}  // namespace
}  // namespace quorvane
