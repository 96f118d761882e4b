/*
 * These tests drive the write calls through an AppCore on a new diary in a temp folder that also
 * holds a four-column table t. Results are read back through the query helpers, or through
 * SqliteShell on the file to see what was committed. They cover bind kinds, texts with several
 * statements, failures with and without rollback, empty input, closed paths, quotes in the rename,
 * and SaveState's codes.
 */
#include "core/sql_write.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_query.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::DiarySchemaStatements;
using testing::SqliteShell;

class SqlWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = Utf8ToWide(folder_ / "diary.db");
    ASSERT_TRUE(SQLCreate(core_, path_, u"", DiarySchemaStatements(), true, 1000));
    // t declares no column types, so typeof reports exactly the storage class each bind produced.
    ASSERT_TRUE(SQLExeStatement(core_, path_, {{"CREATE TABLE t(a, b, c, d)", {}}}, true));
  }
  void TearDown() override { SQLClose(core_, path_); }

  // The rows of t as "typeof(a):a|..." lines, in rowid order.
  std::vector<std::string> TableT() {
    std::vector<std::string> lines;
    const auto rows = SQLSelect(core_, path_,
                                "SELECT typeof(a) || ':' || quote(a) || '|' || typeof(b) || ':' || "
                                "quote(b) || '|' || typeof(c) || ':' || quote(c) || '|' || "
                                "typeof(d) || ':' || quote(d) AS line FROM t ORDER BY rowid");
    // A failed select yields one marker line, so the comparison fails instead of the test
    // dereferencing nothing.
    if (!rows) return {"<failed>"};
    for (const SqlRow& row : *rows) lines.push_back(std::get<std::string>(*row.Find("line")));
    return lines;
  }

  std::int32_t Count(const std::string& table) {
    return SQLGetCount(core_, path_, "SELECT COUNT(*) FROM " + table);
  }

  ScopedTempDir folder_;
  AppCore core_;
  std::u16string path_;
};

TEST_F(SqlWriteTest, ValuesAreBoundByTheirKind) {
  ASSERT_TRUE(SQLExeStatement(
      core_, path_,
      {{"INSERT INTO t VALUES(?, ?, ?, ?)", {std::int32_t{7}, 1.5, true, std::string("it's")}},
       {"INSERT INTO t VALUES(?, ?, ?, ?)", {nullptr, SqlUnbound{}, false, 3000000000.0}},
       {"INSERT INTO t VALUES(?, ?, ?, ?)",
        {std::string(), std::string("日記"), -2147483647 - 1, 0.0}}},
      true));
  // In the second row, nullptr and SqlUnbound both leave NULL, false binds 0, and 3000000000.0
  // stays real. In the third row, the empty string is stored as text, not as NULL.
  EXPECT_EQ(TableT(), (std::vector<std::string>{
                          "integer:7|real:1.5|integer:1|text:'it''s'",
                          "null:NULL|null:NULL|integer:0|real:3000000000.0",
                          "text:''|text:'日記'|integer:-2147483648|real:0.0",
                      }));
}

TEST_F(SqlWriteTest, WithDataOnlyTheFirstStatementOfTheTextRuns) {
  ASSERT_TRUE(SQLExeStatement(
      core_, path_,
      {{"INSERT INTO t(a) VALUES(?); INSERT INTO t(a) VALUES(99)", {std::int32_t{1}}}}, true));
  EXPECT_EQ(TableT(), std::vector<std::string>{"integer:1|null:NULL|null:NULL|null:NULL"});
}

TEST_F(SqlWriteTest, AFailureInTheMiddleRollsTheWholeArrayBack) {
  const std::vector<SqlStatementObject> statements = {
      {"INSERT INTO t(a) VALUES(1)", {}},
      {"INSERT INTO nowhere VALUES(2)", {}},
      {"INSERT INTO t(a) VALUES(3)", {}},
  };
  EXPECT_FALSE(SQLExeStatement(core_, path_, statements, true));
  EXPECT_EQ(Count("t"), 0);
  // SqliteShell uses its own connection, so a count of 0 shows that nothing was committed.
  EXPECT_EQ(SqliteShell((folder_ / "diary.db"), "SELECT COUNT(*) FROM t;"), "0");
}

TEST_F(SqlWriteTest, WithoutRollBackWhatSucceededIsKeptAndTheTransactionEnds) {
  const std::vector<SqlStatementObject> statements = {
      {"INSERT INTO t(a) VALUES(1)", {}},
      {"INSERT INTO nowhere VALUES(2)", {}},
      {"INSERT INTO t(a) VALUES(3)", {}},
  };
  EXPECT_FALSE(SQLExeStatement(core_, path_, statements, false));
  // Row 1 is committed, and the failing second object ended the call before row 3.
  EXPECT_EQ(TableT(), std::vector<std::string>{"integer:1|null:NULL|null:NULL|null:NULL"});
  // The connection is outside any transaction: the next call begins its own,
  // and another connection can write.
  EXPECT_TRUE(SQLExeStatement(core_, path_, {{"INSERT INTO t(a) VALUES(4)", {}}}, true));
  // The shell can only insert once the main connection has left its transaction. Rows 1, 4 and 5
  // then make 3.
  EXPECT_EQ(
      SqliteShell((folder_ / "diary.db"), "INSERT INTO t(a) VALUES(5); SELECT COUNT(*) FROM t;"),
      "3");
}

TEST_F(SqlWriteTest, AStatementThatFailsWhileRunningFailsTheCall) {
  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"CREATE UNIQUE INDEX t_a ON t(a)", {}}}, true));
  ASSERT_TRUE(
      SQLExeStatement(core_, path_, {{"INSERT INTO t(a) VALUES(?)", {std::int32_t{1}}}}, true));
  const std::vector<SqlStatementObject> statements = {
      {"INSERT INTO t(a) VALUES(?)", {std::int32_t{2}}},
      {"INSERT INTO t(a) VALUES(?)", {std::int32_t{1}}},  // violates the index
  };
  // Inserting 2 succeeds, then inserting 1 breaks the index. The rollback leaves only the earlier
  // row holding 1.
  EXPECT_FALSE(SQLExeStatement(core_, path_, statements, true));
  EXPECT_EQ(Count("t"), 1);
}

TEST_F(SqlWriteTest, EmptyArrayAndEmptyStatement) {
  EXPECT_TRUE(SQLExeStatement(core_, path_, {}, true));
  // A text without a statement cannot run with data.
  EXPECT_FALSE(SQLExeStatement(core_, path_, {{"  -- nothing", {std::int32_t{1}}}}, true));
  EXPECT_TRUE(SQLExeStatement(core_, path_, {{"  -- nothing", {}}}, true));
}

TEST_F(SqlWriteTest, WritesToAPathThatIsNotOpenFail) {
  const std::u16string closed = Utf8ToWide(folder_ / "closed.db");
  // This fails even with an empty list, because Begin fails when the path is not open.
  EXPECT_FALSE(SQLExeStatement(core_, closed, {}, true));
  EXPECT_FALSE(SQLRenameUserName(core_, closed, "x"));
  EXPECT_EQ(SQLSaveState(core_, closed, "{}"), kErrorFileNotFound);
}

TEST_F(SqlWriteTest, RenameUserNameGivesEveryEntryTheNameEvenWithQuotes) {
  ASSERT_TRUE(SQLExeStatement(
      core_, path_, {{"INSERT INTO logs(guid, user) VALUES('a', 'old'), ('b', 'other')", {}}},
      true));
  EXPECT_TRUE(SQLRenameUserName(core_, path_, "O'Brien \"日記\""));
  // The quote is doubled only inside this SQL literal. Both rows, 'old' and 'other', took the
  // bound name.
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs WHERE user = 'O''Brien \"日記\"'"),
            2);
  // Nothing to change is still a success.
  EXPECT_TRUE(SQLRenameUserName(core_, path_, "O'Brien \"日記\""));
}

TEST_F(SqlWriteTest, SaveStateWritesEverySettingsRow) {
  EXPECT_EQ(SQLSaveState(core_, path_, R"({"theme": "dark"})"), kErrorSuccess);
  EXPECT_EQ(SqliteShell((folder_ / "diary.db"), "SELECT settings_json FROM settings;"),
            R"({"theme": "dark"})");

  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"DELETE FROM settings", {}}}, true));
  EXPECT_EQ(SQLSaveState(core_, path_, "{}"), kErrorSuccess);
  // With no rows, the update touches nothing and still succeeds.
  EXPECT_EQ(Count("settings"), 0);

  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"DROP TABLE settings", {}}}, true));
  // With the table dropped, the statement no longer compiles, which gives kErrorWriteFault rather
  // than kErrorFileNotFound.
  EXPECT_EQ(SQLSaveState(core_, path_, "{}"), kErrorWriteFault);
}

}  // namespace
}  // namespace quorvane
