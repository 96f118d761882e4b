/*
 * Tests the search by statement on fixture diaries, each run plain and encrypted. It covers
 * merging hits from several diaries by date, counting entry days, which columns make a hit, how
 * failing or missing sources set the status, elapsed time across a tick wrap, stops inside a pass,
 * a running search replaced through the core, and how many pages the passes read.
 */
#include "analysis/search_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/testing/search_diaries.h"
#include "core/sql_query.h"
#include "core/testing/forwarding_core.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::HitTexts;
using testing::TestEntry;

// Matches walk anywhere in the text, so walked and long walk are hits too; the tests expect hits
// in date order whatever the ORDER BY.
constexpr char kSelectWalks[] =
    "SELECT date, guid, user FROM logs WHERE REGEXP('walk', text) ORDER BY guid;";

class SearchTaskTest : public testing::SearchDiaryTest {
 protected:
  std::unique_ptr<SearchTask> Run(std::vector<DataSource> sources, std::string statement,
                                  MillisecondTick tick = {}) {
    auto task = std::make_unique<SearchTask>(
        SearchRequest{.sources = std::move(sources), .statement = std::move(statement)},
        std::move(tick));
    task->Run(&core_);
    return task;
  }
};

TEST_P(SearchTaskTest, HitsOfSeveralDiariesComeInterleavedByDateAndSharedDaysCountOnce) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  auto& empty = AddDiary("empty.db");
  ASSERT_TRUE(AddEntry(
      a, {.date = "2024-01-03 09:00:00", .guid = "a2", .user = "ann", .text = "long walk"}));
  ASSERT_TRUE(
      AddEntry(a, {.date = "2024-01-01 10:00:00", .guid = "a1", .user = "ann", .text = "walk"}));
  ASSERT_TRUE(
      AddEntry(a, {.date = "2024-01-05 10:00:00", .guid = "a3", .user = "ann", .text = "rain"}));
  ASSERT_TRUE(
      AddEntry(b, {.date = "2024-01-01 20:00:00", .guid = "b1", .user = "bob", .text = "walked"}));
  ASSERT_TRUE(
      AddEntry(b, {.date = "2024-01-02 08:00:00", .guid = "b2", .user = "bob", .text = "a walk"}));

  // The empty diary between a and b adds neither hits nor days and leaves the date order intact.
  const auto task = Run({Source(a), Source(empty), Source(b)}, kSelectWalks);
  EXPECT_EQ(HitTexts(task->hits()),
            (std::vector<std::string>{"2024-01-01 10:00:00 a1 ann", "2024-01-01 20:00:00 b1 bob",
                                      "2024-01-02 08:00:00 b2 bob", "2024-01-03 09:00:00 a2 ann"}));
  // 01-01 is in both diaries; 01-05 has no hit but is an entry day.
  EXPECT_EQ(task->day_count(), 4);
  EXPECT_EQ(task->status(), 0);

  // WHERE 0 gives no rows, yet the days come from every entry, so the count stays four.
  const auto none = Run({Source(a), Source(b)}, "SELECT date, guid, user FROM logs WHERE 0;");
  EXPECT_TRUE(none->hits().empty());
  EXPECT_EQ(none->day_count(), 4);

  // A diary without entries gives no days and status 0.
  const auto only_empty = Run({Source(empty)}, kSelectWalks);
  EXPECT_TRUE(only_empty->hits().empty());
  EXPECT_EQ(only_empty->day_count(), 0);
  EXPECT_EQ(only_empty->status(), 0);
}

TEST_P(SearchTaskTest, ColumnsAreFoundByNameAndRowsWithoutAUserAreDropped) {
  auto& a = AddDiary("a.db");
  ASSERT_TRUE(
      AddEntry(a, {.date = "2024-02-01 10:00:00", .guid = "g1", .user = "ann", .text = "x"}));
  ASSERT_TRUE(
      AddEntry(a, {.date = "2024-02-02 10:00:00", .guid = "g2", .user = nullptr, .text = "x"}));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-02-03 10:00:00", .guid = "g3", .user = "", .text = "x"}));
  ASSERT_TRUE(
      AddEntry(a, {.date = "2024-02-04 10:00:00", .guid = nullptr, .user = "ann", .text = "x"}));
  struct Case {
    const char* statement;
    std::vector<std::string> hits;
  };
  // g2 has a null user and g3 an empty one, so both are dropped, and g4 has a null guid. Renaming
  // text to guid gives g4 the guid x, so it is kept. A constant user brings back g2 and g3, but g4
  // still has no guid.
  const Case cases[] = {
      {"SELECT date, guid, user FROM logs", {"2024-02-01 10:00:00 g1 ann"}},
      {"SELECT user, guid, date FROM logs", {"2024-02-01 10:00:00 g1 ann"}},
      {"SELECT text, user, color, date, guid FROM logs", {"2024-02-01 10:00:00 g1 ann"}},
      // A column named with AS fills its name, whatever it holds.
      {"SELECT date, text AS guid, user FROM logs",
       {"2024-02-01 10:00:00 x ann", "2024-02-04 10:00:00 x ann"}},
      {"SELECT date, guid, 'zed' AS user FROM logs",
       {"2024-02-01 10:00:00 g1 zed", "2024-02-02 10:00:00 g2 zed", "2024-02-03 10:00:00 g3 zed"}},
      // A later column of the same name wins.
      {"SELECT date, guid, user, NULL AS user FROM logs", {}},
      {"SELECT date, guid FROM logs", {}},
      {"SELECT 1 AS x", {}},
  };
  for (const Case& c : cases) {
    const auto task = Run({Source(a)}, c.statement);
    EXPECT_EQ(HitTexts(task->hits()), c.hits) << c.statement;
    EXPECT_EQ(task->status(), 0) << c.statement;
    // Days come from the day pass, so even a statement without the three columns reports all four.
    EXPECT_EQ(task->day_count(), 4) << c.statement;
  }
}

TEST_P(SearchTaskTest, AFailingSourceSetsItsStatusAndKeepsTheOtherHits) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  ASSERT_TRUE(a.Exec("ALTER TABLE logs ADD COLUMN extra TEXT;"));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-03-01 10:00:00", .guid = "a1", .user = "ann"}));
  ASSERT_TRUE(AddEntry(b, {.date = "2024-03-02 10:00:00", .guid = "b1", .user = "bob"}));
  const std::string statement = "SELECT date, guid, user FROM logs WHERE extra IS NULL";

  // The statement compiles only in a: b's pass fails, a's hits stay.
  const auto failing_last = Run({Source(a), Source(b)}, statement);
  EXPECT_EQ(HitTexts(failing_last->hits()), std::vector<std::string>{"2024-03-01 10:00:00 a1 ann"});
  EXPECT_EQ(failing_last->status(), 110);
  // Two days: b's day pass ran before its statement failed.
  EXPECT_EQ(failing_last->day_count(), 2);
  // The status is the last source's.
  EXPECT_EQ(Run({Source(b), Source(a)}, statement)->status(), 0);
  // A diary that cannot be opened, given last, leaves status 2.
  EXPECT_EQ(Run({Source(a), {u"/nowhere/open.db", u"", u""}}, statement)->status(), 2);
  // An unfinished statement and an empty one both fail in the match pass and give 110.
  EXPECT_EQ(Run({Source(a)}, "SELECT date, guid, user FROM logs WHERE REGEXP(")->status(), 110);
  EXPECT_EQ(Run({Source(a)}, "")->status(), 110);

  // Every pass ended its transaction.
  for (const auto& diary : diaries_) {
    EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(diary->path())), 1);
  }
}

TEST_P(SearchTaskTest, ElapsedTimeIsRightAcrossATickWrap) {
  auto& a = AddDiary("a.db");
  // The clock wraps between the two reads: 0x0000000A minus 0xFFFFFFF6 in 32-bit unsigned
  // arithmetic is 10 + 10 = 20.
  std::vector<std::uint32_t> ticks = {0xFFFFFFF6u, 0x0000000Au};
  std::size_t next = 0;
  const auto task = Run({Source(a)}, kSelectWalks, [&] { return ticks.at(next++); });
  // The run reads the clock exactly twice.
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(task->elapsed_ms(), 20u);

  TaskResult result;
  // A constant clock gives zero elapsed time, and with no entries the row count is zero too.
  SearchTask filled({.sources = {Source(a)}, .statement = kSelectWalks},
                    [] { return std::uint32_t{7}; });
  filled.Run(&core_);
  EXPECT_TRUE(filled.FillResult(result));
  EXPECT_EQ(result.elapsedTime, 0);
  EXPECT_EQ(result.rowCount, 0);
}

TEST_P(SearchTaskTest, EqualDatesKeepSourceOrderAndUnparsableDatesComeFirst) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  ASSERT_TRUE(AddEntry(a, {.date = "2024-04-01 10:00:00", .guid = "a1", .user = "ann"}));
  // The unparsable date sorts before every parsed one; the two equal dates keep the order of their
  // sources in the request, whatever the statement's ORDER BY.
  ASSERT_TRUE(AddEntry(a, {.date = "someday", .guid = "a2", .user = "ann"}));
  ASSERT_TRUE(AddEntry(b, {.date = "2024-04-01 10:00:00", .guid = "b1", .user = "bob"}));
  const std::string statement = "SELECT date, guid, user FROM logs ORDER BY guid";
  EXPECT_EQ(HitTexts(Run({Source(b), Source(a)}, statement)->hits()),
            (std::vector<std::string>{"someday a2 ann", "2024-04-01 10:00:00 b1 bob",
                                      "2024-04-01 10:00:00 a1 ann"}));
  EXPECT_EQ(HitTexts(Run({Source(a), Source(b)}, statement)->hits()),
            (std::vector<std::string>{"someday a2 ann", "2024-04-01 10:00:00 a1 ann",
                                      "2024-04-01 10:00:00 b1 bob"}));
}

TEST_P(SearchTaskTest, AStopBetweenRowsEndsThePassAndItsTransaction) {
  auto& a = AddDiary("a.db");
  for (int i = 0; i < 50; ++i) {
    // Fifty entries on twenty days, the 10th to the 29th, and every one is a hit.
    ASSERT_TRUE(AddEntry(a, {.date = "2024-05-" + std::to_string(10 + i % 20) + " 10:00:00",
                             .guid = "g" + std::to_string(i),
                             .user = "ann",
                             .text = "walk"}));
  }
  // The stop test answers true from its 30th question on: inside the match pass.
  std::atomic<int> asked{0};
  testing::ForwardingCore stopping(core_, [&] { return ++asked >= 30; });
  SearchTask task({.sources = {Source(a)}, .statement = kSelectWalks});
  task.Run(&stopping);
  // The stopped pass keeps some hits but not all, and the transaction is still ended.
  EXPECT_GT(task.hits().size(), 0u);
  EXPECT_LT(task.hits().size(), 50u);
  EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(a.path())), 1);
}

// Through the core: a running search that a new search replaces is
// cancelled and never reaches the page; the new one does.
TEST_P(SearchTaskTest, ANewSearchCancelsTheRunningOneWhichNeverReachesThePage) {
  auto& a = AddDiary("a.db");
  ASSERT_TRUE(
      a.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO logs(date, guid, user, text) "
             "SELECT printf('2024-06-%02d 10:00:00', i % 28 + 1), 'g' || i, 'ann', "
             "'walk ' || hex(randomblob(200)) FROM n;"));
  // Slow on purpose: a pattern that is compiled afresh for every row.
  const std::string slow =
      "SELECT date, guid, user FROM logs, (SELECT 1 UNION ALL SELECT 2) "
      "WHERE REGEXPi('(a|b|c|d|e)*[0-9A-F]{4}x' || guid, text)";
  // The loop below waits until this slow search is running, so the second search replaces a
  // running task rather than a queued one.
  ASSERT_TRUE(core_.BeginSearch({.sources = {Source(a)}, .statement = slow}));
  while (core_.GetRunningTaskCount() == 0 && core_.IsProcessing()) std::this_thread::yield();
  ASSERT_TRUE(
      core_.BeginSearch({.sources = {Source(a)},
                         .statement = "SELECT date, guid, user FROM logs WHERE guid = 'g7'"}));
  WaitIdle();
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.type, kTaskTypeSearch);
  EXPECT_EQ(HitTexts(result.searchResult), std::vector<std::string>{"2024-06-08 10:00:00 g7 ann"});
  // 3000 entries on day i % 28 + 1 give 28 entry days, and g7 falls on day 7 % 28 + 1 = 8.
  EXPECT_EQ(result.rowCount, 28);
  TaskResult none;
  // The cancelled search left no result behind.
  EXPECT_FALSE(core_.PopTaskResult(none));
  EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(a.path())), 1);
}

// The engine's count of pages the connection had to read from the file (in
// an encrypted diary: to decode) since the last call.
int PagesReadSinceLastCall(sqlite3* db) {
  int current = 0;
  int highest = 0;
  // The reset flag 1 makes each call return the misses since the previous call and restart the
  // count.
  EXPECT_EQ(sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1), SQLITE_OK);
  return current;
}

// A diary several times the engine's default cache: the day pass and the
// match pass read each page once between them, and a repeated search finds
// every page in memory.
TEST_P(SearchTaskTest, EachPageIsReadOnceAcrossBothPassesAndRepeatedSearches) {
  auto& a = AddDiary("a.db");
  // Each entry carries two thousand-character hex fields; every tenth text starts with walk,
  // giving 200 hits over 2000 distinct days.
  ASSERT_TRUE(
      a.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
             "INSERT INTO logs(date, guid, user, html, text) "
             "SELECT date('2000-01-01', '+' || i || ' days') || ' 10:00:00', 'g' || i, "
             "'ann', hex(randomblob(500)), iif(i % 10 = 0, 'walk ', '') || "
             "hex(randomblob(500)) FROM n;"));
  const std::int32_t pages = SQLGetCount(core_, a.path(), "PRAGMA page_count");
  ASSERT_GT(pages, 2000);                       // about 8 MB
  ASSERT_TRUE(a.Exec("PRAGMA shrink_memory"));  // the search starts from an empty cache
  sqlite3* db = core_.GetDatabase(a.path());
  // Discards the misses caused by building the diary.
  PagesReadSinceLastCall(db);

  for (int round = 0; round < 2; ++round) {
    const auto task = Run({Source(a)}, kSelectWalks);
    EXPECT_EQ(task->hits().size(), 200u);
    EXPECT_EQ(task->day_count(), 2000);
    const int read = PagesReadSinceLastCall(db);
    if (round == 0) {
      // On the first round the two passes together read no more pages than the file holds; on the
      // second the cache already holds every page.
      EXPECT_LE(read, pages) << "a page read twice";
    } else {
      EXPECT_EQ(read, 0) << "a repeated search read pages again";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Diaries, SearchTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
