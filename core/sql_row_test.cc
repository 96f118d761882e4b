/*
 * Checks the split of row integers into the page's signed halves, including the 2^31, 2^32 and
 * int64 limits, and that each split joins back to the same value. It also reads a live in-memory
 * SQLite row holding every storage class and a duplicated column name, then compares the value
 * tree built from it.
 */
#include "core/sql_row.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

struct HalvesCase {
  std::int64_t value;
  std::int32_t high;
  std::int32_t low;
};

// At 2^31 the low half wraps to INT32_MIN; at 2^32 - 1 it is -1 with high 0; INT64_MAX is
// {INT32_MAX, -1} and INT64_MIN is {INT32_MIN, 0}.
TEST(SqlRowTest, IntegersSplitIntoSignedHalvesThatThePageRecombines) {
  const HalvesCase cases[] = {
      {0, 0, 0},
      {5, 0, 5},
      {-1, -1, -1},
      {2147483647, 0, 2147483647},
      {2147483648, 0, -2147483647 - 1},
      {3000000000, 0, -1294967296},
      {4294967295, 0, -1},
      {4294967296, 1, 0},
      {-4294967296, -1, 0},
      {std::numeric_limits<std::int64_t>::max(), 2147483647, -1},
      {std::numeric_limits<std::int64_t>::min(), -2147483647 - 1, 0},
  };
  for (const HalvesCase& c : cases) {
    const RowIntegerHalves halves = SplitRowInteger(c.value);
    EXPECT_EQ(halves.high, c.high) << c.value;
    EXPECT_EQ(halves.low, c.low) << c.value;
    // The page's formula: high * 2^32 + (low read as unsigned).
    EXPECT_EQ(JoinRowInteger(halves.high, halves.low), c.value);
  }
}

TEST(SqlRowTest, ReadsEveryStorageClassAndLeavesBlobsOut) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT NULL AS n, 3000000000 AS i, 1.5 AS f, '日記' AS t, "
                               "x'0102' AS b, 7 AS i",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  SqlRow row;
  row.SetFromStatement(stmt);
  // The statement and database are closed before the checks, which works because the row holds
  // copies.
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  // The second "i" replaced the first in the first one's place.
  ASSERT_EQ(row.columns().size(), 4u);
  EXPECT_EQ(row.columns()[0].name, "n");
  EXPECT_EQ(row.columns()[1].name, "i");
  EXPECT_EQ(row.columns()[2].name, "f");
  EXPECT_EQ(row.columns()[3].name, "t");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*row.Find("n")));
  EXPECT_EQ(std::get<std::int64_t>(*row.Find("i")), 7);
  EXPECT_EQ(std::get<double>(*row.Find("f")), 1.5);
  EXPECT_EQ(std::get<std::string>(*row.Find("t")), "日記");
  // The blob column b left no entry at all.
  EXPECT_EQ(row.Find("b"), nullptr);

  const ValueTree tree = SqlRowToValueTree(row);
  EXPECT_EQ(tree, ValueTree::parse(R"({"n": null, "i": {"high": 0, "low": 7}, "f": 1.5,
                                       "t": "日記"})"));
}

// Set is used directly here, with no statement involved.
TEST(SqlRowTest, ValueTreeOfLargeIntegerUsesBothHalves) {
  SqlRow row;
  row.Set("size", std::int64_t{3000000000});
  row.Set("minus", std::int64_t{-1});
  EXPECT_EQ(SqlRowToValueTree(row), ValueTree::parse(R"({"size": {"high": 0, "low": -1294967296},
                                 "minus": {"high": -1, "low": -1}})"));
}

}  // namespace
}  // namespace quorvane
