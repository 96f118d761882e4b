/*
 * Tests the date readers against exact byte shapes, the stamp made from local time, and a range's
 * WHERE clause run on an in-memory SQLite table. Only shape decides validity: impossible months
 * and days read as valid, but a missing zero, another separator, extra bytes or full-width digits
 * do not. The range cases bind each bound as a value and count the rows that come back.
 */
#include "export/export_dates.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "core/sql_statement.h"

namespace quorvane {
namespace {

TEST(ExportDatesTest, ReadsDaysAndTimesByShapeOnly) {
  struct Case {
    const char* text;
    bool day_valid;
    bool time_valid;
    const char* normalised;  // of the date-time reading, when valid
  };
  const Case cases[] = {
      {"2024-02-30", true, false, ""},
      {"2024-13-45", true, false, ""},
      {"2024-2-3", false, false, ""},
      {"2024/02/03", false, false, ""},
      {"2024-02-03 ", false, false, ""},
      {"2024-0a-03", false, false, ""},
      {"", false, false, ""},
      {"2024-01-05 08:00:00", false, true, "2024-01-05 08:00:00"},
      {"0999-01-02 03:04:05", false, true, "999-01-02 03:04:05"},
      {"0000-00-00 99:99:99", false, true, "0-00-00 99:99:99"},
      {"2024-01-05T08:00:00", false, false, ""},
      {"2024-01-05 08:00", false, false, ""},
      {"2024-01-05 08:00:00.5", false, false, ""},
      {"２０２４-01-05 08:00:00", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A text is valid for at most one reader, because the two shapes are 10 and 19 bytes long.
    EXPECT_EQ(ParseYmdDate(c.text).valid, c.day_valid);
    const YmdDateTime time = ParseYmdDateTime(c.text);
    EXPECT_EQ(time.valid, c.time_valid);
    if (time.valid) {
      // The year loses its leading zeros and is not padded back, so four zero digits print as "0".
      EXPECT_EQ(NormalisedDateTimeText(time), c.normalised);
    }
  }
  const YmdDateTime day = ParseYmdDate("2024-13-45");
  EXPECT_EQ(day.year, 2024);
  EXPECT_EQ(day.month, 13);
  EXPECT_EQ(day.day, 45);
  EXPECT_EQ(DayText(ParseYmdDate("0999-01-02")), "999-01-02");
  EXPECT_EQ(MonthText(ParseYmdDate("2024-01-05")), "2024-01");
}

TEST(ExportDatesTest, StampTextOfLocalTime) {
  EXPECT_EQ(
      StampText(
          {.year = 2024, .month = 3, .day = 5, .hour = 9, .minute = 7, .second = 2, .valid = true}),
      "2024-03-05 09.07.02");
  // The stamp reads back as a date and time once its dots are colons.
  std::string now = StampText(LocalDateTimeNow());
  ASSERT_EQ(now.size(), 19u) << now;
  // Bytes 13 and 16 are the dots between hour, minute and second.
  now[13] = now[16] = ':';
  EXPECT_TRUE(ParseYmdDateTime(now).valid) << now;
}

// The bounds are bound as values, so an apostrophe is just a character.
TEST(ExportDatesTest, RangeConditionBindsItsBounds) {
  EXPECT_EQ((ExportDateRange{"", ""}).WhereClause(), "");
  EXPECT_EQ((ExportDateRange{"2024-01-01", ""}).WhereClause(), " WHERE date >= ?");
  EXPECT_EQ((ExportDateRange{"", "2024-02-01 00:00:00"}).WhereClause(), " WHERE date <= ?");
  EXPECT_EQ((ExportDateRange{"a", "b"}).WhereClause(), " WHERE date >= ? AND date <= ?");

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // The third row stores text with quotes, which would act as SQL if a bound were spliced into the
  // statement; the doubled quotes in the literal store single ones.
  ASSERT_TRUE(ExecSql(db,
                      "CREATE TABLE logs(date TEXT);"
                      "INSERT INTO logs VALUES('2024-01-05 08:00:00'), ('2024-01-06 08:00:00'),"
                      "('2024-01-05'' OR ''1''=''1');"));
  struct Case {
    ExportDateRange range;
    int rows;
  };
  const Case cases[] = {{{"", ""}, 3},
                        {{"2024-01-06", ""}, 1},
                        {{"", "2024-01-05 08:00:00"}, 1},
                        {{"2024-01-05' OR '1'='1", ""}, 2},
                        {{"2024-01-05 09", "2024-01-06 09"}, 2}};
  for (const Case& c : cases) {
    SqlStatement count(db, "SELECT date FROM logs" + c.range.WhereClause() + ";");
    ASSERT_TRUE(count.ok());
    ASSERT_TRUE(c.range.Bind(count));
    int rows = 0;
    while (count.Step() == SQLITE_ROW) ++rows;
    EXPECT_EQ(rows, c.rows) << c.range.from << " .. " << c.range.to;
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace quorvane
