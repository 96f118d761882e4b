// Encrypted diaries through the connection functions: the two password
// forms, re-keying, and what the sqlite3 command sees of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/database_key.h"
#include "core/sql_query.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::DiarySchemaStatements;
using testing::SqliteShell;

// Each test uses one diary file in a fresh folder, under one path text shared by both cores;
// TearDown closes that path on both, which is harmless where it was never opened.
class DatabasePasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = folder_ / "diary.db";
    path_ = Utf8ToWide(file_);
  }
  void TearDown() override {
    SQLClose(core_, path_);
    SQLClose(other_core_, path_);
  }

  bool Create(const std::u16string& password) {
    // SQLCreate and SQLOpen take the password as base64 cipher text, while SQLSetPassword and
    // SQLIsRightPassword take it plain; these helpers do the encoding.
    return SQLCreate(core_, path_, EncodeBase64W(password), DiarySchemaStatements(), true, 1000);
  }

  bool Open(AppCore& core, const std::u16string& password) {
    return SQLOpen(core, path_, EncodeBase64W(password), false, 1000);
  }

  bool InsertLog(AppCore& core, const std::string& guid) {
    return SQLExeStatement(
        core, path_, {{"INSERT INTO logs(guid, text) VALUES(?, 'secret text')", {guid}}}, true);
  }

  // True when the sqlite3 command can read the diary without a key.
  bool ShellCanRead() { return SqliteShell(file_, "SELECT version FROM settings;") == "1"; }

  ScopedTempDir folder_;
  std::string file_;
  std::u16string path_;
  AppCore core_;
  AppCore other_core_;
};

TEST_F(DatabasePasswordTest, ADiaryCreatedWithAPasswordOpensOnlyWithIt) {
  ASSERT_TRUE(Create(u"secret"));
  ASSERT_TRUE(InsertLog(core_, "g1"));
  ASSERT_TRUE(SQLClose(core_, path_));
  // Once the diary is closed, the shell cannot read it and the raw file does not contain the
  // inserted text. A wrong or empty password then fails and registers no connection.
  EXPECT_FALSE(ShellCanRead());
  EXPECT_EQ(ScopedTempDir::ReadFile(file_).find("secret text"), std::string::npos);

  EXPECT_FALSE(Open(core_, u"wrong"));
  EXPECT_EQ(core_.GetDatabase(path_), nullptr);
  EXPECT_FALSE(Open(core_, u""));
  EXPECT_EQ(core_.GetDatabase(path_), nullptr);

  ASSERT_TRUE(Open(core_, u"secret"));
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs"), 1);
}

// A password whose first character has a low byte of 0 gives no key bytes:
// a diary made or re-keyed with it would not be encrypted at all.
TEST_F(DatabasePasswordTest, APasswordThatGivesNoKeyMakesNoPlainDiary) {
  for (const char16_t* password : {u"\u4e00\u4e8c\u4e09", u"\u3000secret", u"\u0100"}) {
    // Create refuses each of these passwords, registers no connection and leaves at most an empty
    // file. Re-keying an encrypted diary with one also fails, and the old key still opens the
    // diary with its row.
    EXPECT_FALSE(Create(password));
    EXPECT_EQ(core_.GetDatabase(path_), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file_) && std::filesystem::file_size(file_) > 0);
  }
  ASSERT_TRUE(Create(u"secret"));
  ASSERT_TRUE(InsertLog(core_, "g1"));
  EXPECT_FALSE(SQLSetPassword(core_, path_, u"\u4e00\u4e8c\u4e09"));
  ASSERT_TRUE(SQLClose(core_, path_));
  EXPECT_FALSE(ShellCanRead());
  ASSERT_TRUE(Open(core_, u"secret"));
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs"), 1);
}

TEST_F(DatabasePasswordTest, APlainDiaryDoesNotOpenWithAPassword) {
  ASSERT_TRUE(Create(u""));
  ASSERT_TRUE(SQLClose(core_, path_));
  EXPECT_TRUE(ShellCanRead());
  // An unencrypted diary refuses a non-empty password but opens with the empty one.
  EXPECT_FALSE(Open(core_, u"secret"));
  EXPECT_TRUE(Open(core_, u""));
}

TEST_F(DatabasePasswordTest, OpeningAnOpenPathAgainChecksThePassword) {
  ASSERT_TRUE(Create(u"secret"));
  sqlite3* db = core_.GetDatabase(path_);
  // Re-opening a path that is already open still checks the password; the right one keeps the same
  // handle.
  EXPECT_FALSE(Open(core_, u"wrong"));
  EXPECT_TRUE(Open(core_, u"secret"));
  EXPECT_EQ(core_.GetDatabase(path_), db);
}

TEST_F(DatabasePasswordTest, SetPasswordLeavesTheFileEncrypted) {
  ASSERT_TRUE(Create(u""));
  ASSERT_TRUE(InsertLog(core_, "g1"));
  // An unencrypted diary is re-keyed while open, and its connection keeps working under the new
  // key. After closing, the shell cannot read it and the empty password no longer opens it.
  ASSERT_TRUE(SQLSetPassword(core_, path_, u"secret"));
  // The connection stays open and usable under its path.
  ASSERT_TRUE(InsertLog(core_, "g2"));
  ASSERT_TRUE(SQLClose(core_, path_));

  EXPECT_FALSE(ShellCanRead());
  EXPECT_TRUE(SQLIsLocked(core_, path_));
  EXPECT_FALSE(Open(core_, u""));
  ASSERT_TRUE(Open(core_, u"secret"));
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs"), 2);
}

TEST_F(DatabasePasswordTest, AnEmptyPasswordRemovesTheEncryption) {
  ASSERT_TRUE(Create(u"secret"));
  // Re-keying with the empty password decrypts the file: the shell reads it and it no longer
  // counts as locked.
  ASSERT_TRUE(SQLSetPassword(core_, path_, u""));
  ASSERT_TRUE(SQLClose(core_, path_));
  EXPECT_TRUE(ShellCanRead());
  EXPECT_FALSE(SQLIsLocked(core_, path_));
}

TEST_F(DatabasePasswordTest, ANonAsciiPasswordSetAsPlainTextOpensThroughItsCipherText) {
  for (const std::u16string password : {u"日記のパスワード", u"Grüße", u"ｶﾀｶﾅ"}) {
    SCOPED_TRACE(WideToUtf8(password));
    ASSERT_TRUE(Create(u""));
    // Set in plain form, then checked in plain form and opened through the cipher text. Both work
    // because the plain password is encoded before it becomes key bytes.
    ASSERT_TRUE(SQLSetPassword(core_, path_, password));
    ASSERT_TRUE(SQLClose(core_, path_));
    EXPECT_TRUE(SQLIsRightPassword(core_, path_, password));
    EXPECT_TRUE(Open(core_, password));
    ASSERT_TRUE(SQLClose(core_, path_));
    // Each round deletes the diary and its side files, so the next Create starts from nothing;
    // only the main file has to exist.
    ASSERT_TRUE(std::filesystem::remove(file_));
    std::filesystem::remove(file_ + "-wal");
    std::filesystem::remove(file_ + "-cipherwal");
    std::filesystem::remove(file_ + "-shm");
  }
}

TEST_F(DatabasePasswordTest, RightPasswordOnAnEncryptedDiary) {
  ASSERT_TRUE(Create(u"secret"));
  ASSERT_TRUE(SQLClose(core_, path_));
  EXPECT_TRUE(SQLIsRightPassword(core_, path_, u"secret"));
  // The check is case-sensitive, and the empty password fails on an encrypted diary.
  EXPECT_FALSE(SQLIsRightPassword(core_, path_, u"Secret"));
  EXPECT_FALSE(SQLIsRightPassword(core_, path_, u""));
  EXPECT_TRUE(SQLIsLocked(core_, path_));
}

TEST_F(DatabasePasswordTest, TwoCoresShareAnEncryptedDiary) {
  ASSERT_TRUE(Create(u"secret"));
  // Both cores hold their own keyed handle on one encrypted file and see each other's inserts.
  // Re-keying fails while the other core is connected and succeeds once it has closed.
  ASSERT_TRUE(Open(other_core_, u"secret"));
  ASSERT_TRUE(InsertLog(core_, "from-first"));
  ASSERT_TRUE(InsertLog(other_core_, "from-second"));
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs"), 2);
  EXPECT_EQ(SQLGetCount(other_core_, path_, "SELECT COUNT(*) FROM logs"), 2);
  // Re-keying needs the only connection to the file.
  EXPECT_FALSE(SQLSetPassword(core_, path_, u"other"));
  ASSERT_TRUE(SQLClose(other_core_, path_));
  EXPECT_TRUE(SQLSetPassword(core_, path_, u"other"));
}

}  // namespace
}  // namespace quorvane
