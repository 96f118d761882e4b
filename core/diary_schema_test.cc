/*
 * Checks the file-size split and join on values around the 32-bit edges, and which table names
 * IsTableWithGuid accepts or rejects.
 */
#include "core/diary_schema.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvane {
namespace {

struct SizeCase {
  std::int64_t size;
  std::int32_t low_size;
  std::int32_t high_size;
};

TEST(DiarySchemaTest, FileSizesSplitSoThatHighTimes2To32PlusSignedLowGivesThemBack) {
  // Each low half is the size minus the high half times 2^32: 3000000000 is 4294967296 minus
  // 1294967296, and 10000000000 is 2 times 2^32 plus 1410065408.
  const SizeCase cases[] = {
      {0, 0, 0},
      {1024, 1024, 0},
      {2147483647, 2147483647, 0},
      {2147483648, -2147483647 - 1, 1},
      {3000000000, -1294967296, 1},
      {4294967295, -1, 1},
      {4294967296, 0, 1},
      {4294967296 + 5, 5, 1},
      {10000000000, 1410065408, 2},
  };
  for (const SizeCase& c : cases) {
    const FileSizeHalves halves = SplitFileSize(c.size);
    EXPECT_EQ(halves.low_size, c.low_size) << c.size;
    EXPECT_EQ(halves.high_size, c.high_size) << c.size;
    EXPECT_EQ(JoinFileSize(halves.low_size, halves.high_size), c.size);
  }
}

TEST(DiarySchemaTest, OnlyTheDiaryTablesWithAGuidColumnAreAccepted) {
  for (const char* table : {"logs", "files", "import_logs", "import_files"}) {
    EXPECT_TRUE(diary::IsTableWithGuid(table)) << table;
  }
  // Near misses fail because the match is exact: another letter case, a trailing blank, added
  // statement text, or the empty name.
  for (const char* table :
       {"settings", "sqlite_master", "LOGS", "logs ", "logs; DROP TABLE logs", ""}) {
    EXPECT_FALSE(diary::IsTableWithGuid(table)) << table;
  }
}

}  // namespace
}  // namespace quorvane
