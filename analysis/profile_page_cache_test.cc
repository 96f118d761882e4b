/*
 * Checks ProfilePageCache against a diary of 3000 rows of 2000 hex characters, well above the
 * engine's usual cache. For each starting cache_size it checks that the cache is widened only when
 * the setting falls short of the file, and that the exact setting is back once the object is gone.
 */
#include "analysis/profile_page_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

std::int64_t PragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

std::int64_t CacheSize(sqlite3* db) { return PragmaInt(db, "PRAGMA cache_size;"); }

TEST(ProfilePageCacheTest, HoldsTheWholeFileForThePassThenGivesItBack) {
  ScopedTempDir temp;
  const std::string path = temp / "diary.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE logs(text TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 3000) INSERT INTO logs SELECT hex(randomblob(1000)) FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::int64_t file_kib =
      PragmaInt(db, "PRAGMA page_count;") * PragmaInt(db, "PRAGMA page_size;") / 1024;
  ASSERT_GT(file_kib, 4000);  // more than the engine's usual cache

  // Negative settings are KiB and positive ones pages: 100 pages is far below the file, 1000000
  // pages is more than the file has, and twice the file's KiB is wider than it.
  const struct Case {
    const char* what;
    std::int64_t setting;
    bool widened;
  } cases[] = {
      {"the usual cache, in KiB", -2000, true},
      {"a cache in pages", 100, true},
      {"a cache wider than the file", -(file_kib * 2), false},
      {"a cache of more pages than the file has", 1000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA cache_size = " + std::to_string(c.setting)).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
      const ProfilePageCache cache(db);
      if (c.widened) {
        // Widened settings are negative KiB covering every page plus its allowance, so at least
        // the file's size, yet never beyond kProfileCacheKiB.
        EXPECT_LE(CacheSize(db), -file_kib);
        EXPECT_GE(CacheSize(db), -kProfileCacheKiB);
      } else {
        EXPECT_EQ(CacheSize(db), c.setting);
      }
    }
    // The destructor runs at the closing brace and must restore the case's own setting, whether or
    // not it changed it.
    EXPECT_EQ(CacheSize(db), c.setting);
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace quorvane
