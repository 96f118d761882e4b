/*
 * Exercises the synchronous queries against a real diary file built in SetUp: four log entries on
 * three days and three files whose sizes sit below, just under and exactly at 2^32. Each test
 * reads through the public query functions only, checks results as value trees or raw columns, and
 * also asks a path that was never opened to show the failure value of each function. SQLCreate
 * must succeed before any test body runs, and TearDown closes the same path.
 */
#include "core/sql_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::DiarySchemaStatements;

// A diary with four entries on three days and three stored files.
class SqlQueryTest : public ::testing::Test {
 protected:
  // The ASSERT at the end aborts the test when the diary cannot be created, so no test body runs
  // against a missing file.
  void SetUp() override {
    path_ = Utf8ToWide(folder_ / "diary.db");
    std::vector<SqlStatementObject> statements = DiarySchemaStatements();
    const char* insert_log = "INSERT INTO logs(date, guid, user, text) VALUES(?, ?, ?, ?)";
    // 2024-03-05 gets two entries so that per-day queries can be seen to list or skip a day once,
    // not per entry.
    for (const auto& [date, guid, text] : std::vector<std::array<const char*, 3>>{
             {"2024-03-04 21:30:00", "g-0304", "雨の日"},
             {"2024-03-05 08:00:00", "g-0305a", "晴れの日"},
             {"2024-03-05 23:00:00", "g-0305b", "雨の夜"},
             {"2024-03-06 07:15:00", "g-0306", "晴れのち雨"},
         }) {
      statements.push_back(
          {insert_log,
           {std::string(date), std::string(guid), std::string("me"), std::string(text)}});
    }
    // The files' blob column is a one-byte blob; every row is marked referred.
    const char* insert_file =
        "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES(?, ?, ?, ?, 1, x'00')";
    statements.push_back(
        {insert_file,
         {std::string("f-small"), std::string("png"), std::int32_t{1024}, std::string("aaaa")}});
    // The sizes 3000000000 and 4294967296 are bound as doubles yet later read back as integers
    // (see the select test), split as {0, -1294967296} and {1, 0}.
    statements.push_back(
        {insert_file,
         {std::string("f-3g"), std::string("zip"), 3000000000.0, std::string("bbbb")}});
    statements.push_back(
        {insert_file,
         {std::string("f-4g"), std::string("zip"), 4294967296.0, std::string("bbbb")}});
    ASSERT_TRUE(SQLCreate(core_, path_, u"", statements, true, 1000));
  }
  // Closes the connection opened by SQLCreate; members are destroyed in reverse order, so core_
  // goes before folder_.
  void TearDown() override { SQLClose(core_, path_); }

  ScopedTempDir folder_;
  AppCore core_;
  std::u16string path_;
};

// Unwraps a result slot for SqlRowToValueTree without checking it; use it only on slots the test
// expects to be filled.
const SqlRow& Row(const std::optional<SqlRow>& row) { return *row; }

// Slot 0 is the integer 1 as {high 0, low 1}; slot 1 (an UPDATE) yields no row; slot 2 keeps the
// last row in date order; slot 3 is COUNT(*) over no rows, which still yields one row holding 0.
TEST_F(SqlQueryTest, GetDataKeepsOneObjectPerStatementWithItsLastRow) {
  const auto data = SQLGetData(
      core_, path_,
      {"SELECT 1 AS a", "UPDATE logs SET color = 'red'",
       "SELECT guid, date FROM logs ORDER BY date", "SELECT COUNT(*) AS n FROM logs WHERE 0"});
  ASSERT_TRUE(data.has_value());
  ASSERT_EQ(data->size(), 4u);
  EXPECT_EQ(SqlRowToValueTree(Row((*data)[0])),
            ValueTree::parse(R"({"a": {"high": 0, "low": 1}})"));
  EXPECT_FALSE((*data)[1].has_value());
  EXPECT_EQ(SqlRowToValueTree(Row((*data)[2])),
            ValueTree::parse(R"({"guid": "g-0306", "date": "2024-03-06 07:15:00"})"));
  EXPECT_EQ(SqlRowToValueTree(Row((*data)[3])),
            ValueTree::parse(R"({"n": {"high": 0, "low": 0}})"));
  // The update in the middle was committed.
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs WHERE color = 'red'"), 4);
}

TEST_F(SqlQueryTest, GetDataFailsOnlyWhenTheLastStatementFails) {
  const auto earlier_failure = SQLGetData(core_, path_, {"SELEC nonsense", "SELECT 2 AS b"});
  ASSERT_TRUE(earlier_failure.has_value());
  EXPECT_FALSE((*earlier_failure)[0].has_value());
  EXPECT_TRUE((*earlier_failure)[1].has_value());

  // An empty last statement compiles to no statement, which SqlStatement turns into SQLITE_MISUSE,
  // so it fails like a syntax error.
  EXPECT_FALSE(SQLGetData(core_, path_, {"SELECT 2 AS b", "SELEC nonsense"}).has_value());
  EXPECT_FALSE(SQLGetData(core_, path_, {"SELECT 2 AS b", ""}).has_value());

  // No statements at all is a success with no slots, not nullopt.
  const auto empty = SQLGetData(core_, path_, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// Ordered by size the rows are 1024, 3000000000 and 4294967296; the blob column never appears in
// the tree.
TEST_F(SqlQueryTest, SelectReturnsEveryRowInOrder) {
  const auto rows =
      SQLSelect(core_, path_, "SELECT guid, size, hash, blob FROM files ORDER BY size");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(SqlRowToValueTree((*rows)[1]),
            ValueTree::parse(R"({"guid": "f-3g", "size": {"high": 0, "low": -1294967296},
                                 "hash": "bbbb"})"));
  EXPECT_EQ(SqlRowToValueTree((*rows)[2]),
            ValueTree::parse(R"({"guid": "f-4g", "size": {"high": 1, "low": 0}, "hash": "bbbb"})"));

  const auto none = SQLSelect(core_, path_, "SELECT * FROM logs WHERE 0");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // An unknown table fails to compile, giving nullopt rather than an empty list.
  EXPECT_FALSE(SQLSelect(core_, path_, "SELECT * FROM nowhere").has_value());
  EXPECT_FALSE(SQLSelect(core_, Utf8ToWide(folder_ / "closed.db"), "SELECT 1").has_value());
}

// Only 晴れの日 (g-0305a) and 晴れのち雨 (g-0306) start with 晴れ; the upper-case 'G-03' still matching shows
// REGEXPi ignores case, with the pattern as its first argument.
TEST_F(SqlQueryTest, SelectCanUseTheRegularExpressions) {
  const auto rows = SQLSelect(core_, path_,
                              "SELECT guid FROM logs WHERE text REGEXP '^晴れ' AND "
                              "REGEXPi('G-03', guid) ORDER BY date");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(std::get<std::string>(*(*rows)[0].Find("guid")), "g-0305a");
  EXPECT_EQ(std::get<std::string>(*(*rows)[1].Find("guid")), "g-0306");
}

// Ordered by date the first entry is g-0304 from 2024-03-04.
TEST_F(SqlQueryTest, SelectFirstAppearGivesTheFirstRowOrNothing) {
  const auto row = SQLSelectFirstAppear(core_, path_, "SELECT guid FROM logs ORDER BY date");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(std::get<std::string>(*row->Find("guid")), "g-0304");
  EXPECT_FALSE(SQLSelectFirstAppear(core_, path_, "SELECT guid FROM logs WHERE 0").has_value());
  EXPECT_FALSE(SQLSelectFirstAppear(core_, path_, "SELECT oops FROM logs").has_value());
  // A row of blobs only is an empty object, but still a row.
  const auto blobs = SQLSelectFirstAppear(core_, path_, "SELECT blob FROM files");
  ASSERT_TRUE(blobs.has_value());
  EXPECT_TRUE(blobs->empty());
}

// A text column is converted, so '12' gives 12; no row, a syntax error and a closed path all give
// 0.
TEST_F(SqlQueryTest, GetCountReadsColumnZeroOfTheFirstRow) {
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs"), 4);
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT '12'"), 12);
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT 1 FROM logs WHERE 0"), 0);
  EXPECT_EQ(SQLGetCount(core_, path_, "SELEC"), 0);
  EXPECT_EQ(SQLGetCount(core_, Utf8ToWide(folder_ / "closed.db"), "SELECT 5"), 0);
  // The two entries containing 晴れ are the ones expected to match 晴レ.
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs WHERE FUZZY('晴レ', text)"), 2);
  // Three entries contain 雨: 雨の日, 雨の夜 and 晴れのち雨.
  EXPECT_EQ(SQLGetCount(core_, path_, "SELECT COUNT(*) FROM logs WHERE REGEXP('雨', text)"), 3);
}

// There are exactly four entries, so 4 is reached and 5 is not.
TEST_F(SqlQueryTest, IsThereCountedDataStopsAtTheCount) {
  EXPECT_TRUE(SQLIsThereCountedData(core_, path_, "SELECT * FROM logs", 4));
  EXPECT_FALSE(SQLIsThereCountedData(core_, path_, "SELECT * FROM logs", 5));
  EXPECT_TRUE(SQLIsThereCountedData(core_, path_, "SELECT * FROM logs WHERE 0", 0));
  // With a count of 0 even a statement that fails to compile is true, while a count of 1 needs a
  // real row.
  EXPECT_TRUE(SQLIsThereCountedData(core_, path_, "SYNTAX ERROR", 0));
  EXPECT_FALSE(SQLIsThereCountedData(core_, path_, "SYNTAX ERROR", 1));
  EXPECT_FALSE(SQLIsThereCountedData(core_, Utf8ToWide(folder_ / "closed.db"), "SELECT 1", 0));
}

// dates already holds "kept" to show the function appends; only the appended part is sorted
// because its order is SQLite's.
TEST_F(SqlQueryTest, EnumDataListsEveryDayOnce) {
  std::vector<std::string> dates{"kept"};
  ASSERT_TRUE(SQLEnumData(core_, path_, dates));
  std::sort(dates.begin() + 1, dates.end());
  // 2024-03-05 has two entries but appears once.
  EXPECT_EQ(dates, (std::vector<std::string>{"kept", "2024-03-04", "2024-03-05", "2024-03-06"}));
  std::vector<std::string> closed;
  EXPECT_FALSE(SQLEnumData(core_, Utf8ToWide(folder_ / "closed.db"), closed));
}

TEST_F(SqlQueryTest, IsGuidExistsTakesOnlyDiaryTablesAndAnyGuid) {
  EXPECT_TRUE(SQLIsGUIDExists(core_, path_, "logs", "g-0305a"));
  EXPECT_TRUE(SQLIsGUIDExists(core_, path_, "files", "f-4g"));
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "logs", "f-4g"));
  // A quoted guid is matched as a value, so neither injection text nor an apostrophe changes the
  // statement.
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "logs", "x' OR '1'='1"));
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "logs", "it's"));
  // settings is not an accepted table, and a table name with extra SQL is rejected before
  // compiling.
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "settings", "1"));
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "logs WHERE 1 --", "x"));
  // A mirror table that this diary lacks fails to compile.
  EXPECT_FALSE(SQLIsGUIDExists(core_, path_, "import_logs", "g-0304"));
}

// Size is highSize * 2^32 + lowSize with lowSize signed: 1 * 2^32 - 1294967296 = 3000000000 finds
// f-3g, while lowSize -1294967296 with highSize 0 is negative and finds nothing. A string size or
// a non-object is invalid and gives "", and 1024.75 truncates to 1024 and finds f-small.
TEST_F(SqlQueryTest, ExistFileGuidListMatchesHashAndBothSizeHalves) {
  const ValueTree descriptors = ValueTree::parse(R"([
    {"hash": "aaaa", "lowSize": 1024, "highSize": 0},
    {"hash": "bbbb", "lowSize": -1294967296, "highSize": 1},
    {"hash": "bbbb", "lowSize": 0, "highSize": 1},
    {"hash": "bbbb", "lowSize": -1294967296, "highSize": 0},
    {"hash": "it's", "lowSize": 1024, "highSize": 0},
    {"hash": "aaaa", "lowSize": "1024", "highSize": 0},
    "not an object",
    {"hash": "aaaa", "lowSize": 1024.75, "highSize": 0}
  ])");
  const auto guids =
      SQLGetExistFileGUIDList(core_, path_, FileDescriptorsFromValueTree(descriptors));
  ASSERT_TRUE(guids.has_value());
  EXPECT_EQ(*guids,
            (std::vector<std::string>{"f-small", "f-3g", "f-4g", "", "", "", "", "f-small"}));

  // A closed path fails even with nothing to look up; an open one gives an empty list.
  EXPECT_FALSE(SQLGetExistFileGUIDList(core_, Utf8ToWide(folder_ / "closed.db"), {}).has_value());
  const auto none = SQLGetExistFileGUIDList(core_, path_, {});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

// The given day is excluded: from 2024-03-05, which has both 晴れ and 雨 entries, the search goes to
// 03-06 forward and 03-04 backward.
TEST_F(SqlQueryTest, NextDateFindsTheNearestOtherDayWithAMatch) {
  std::string date = "unchanged";
  ASSERT_TRUE(SQLGetNextDate(core_, path_, 2024, 3, 5, "晴れ", true, date));
  EXPECT_EQ(date, "2024-03-06");
  ASSERT_TRUE(SQLGetNextDate(core_, path_, 2024, 3, 5, "雨", false, date));
  EXPECT_EQ(date, "2024-03-04");
  ASSERT_TRUE(SQLGetNextDate(core_, path_, 2024, 3, 3, "雨", true, date));
  EXPECT_EQ(date, "2024-03-04");
  ASSERT_TRUE(SQLGetNextDate(core_, path_, 2024, 3, 7, "晴れ", false, date));
  EXPECT_EQ(date, "2024-03-06");

  // date is reset so the three misses below can be seen to leave it untouched.
  date = "unchanged";
  // No later day than 03-06 has 雨, and no day before 03-04 has 晴れ.
  EXPECT_FALSE(SQLGetNextDate(core_, path_, 2024, 3, 6, "雨", true, date));
  EXPECT_FALSE(SQLGetNextDate(core_, path_, 2024, 3, 4, "晴れ", false, date));
  EXPECT_FALSE(SQLGetNextDate(core_, path_, 987, 3, 5, "雪", true, date));
  EXPECT_EQ(date, "unchanged");
}

// No entry contains the word "text" or a quotation mark; the alternation pattern first matches 雨の日
// on 2024-03-04.
TEST_F(SqlQueryTest, NextDatePatternIsAlwaysAPattern) {
  std::string date;
  // Neither a column name nor a quotation mark changes what the pattern is.
  EXPECT_FALSE(SQLGetNextDate(core_, path_, 2024, 3, 1, "text", true, date));
  EXPECT_FALSE(SQLGetNextDate(core_, path_, 2024, 3, 1, "\"", true, date));
  ASSERT_TRUE(SQLGetNextDate(core_, path_, 2024, 3, 1, "の(日|夜)", true, date));
  EXPECT_EQ(date, "2024-03-04");
}

}  // namespace
}  // namespace quorvane
