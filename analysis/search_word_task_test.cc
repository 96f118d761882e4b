/*
 * Checks SearchWordTask against diaries built by the SearchDiaryTest fixture, with every test run
 * for both plain and encrypted diaries. Most cases run the task on the test thread through Find,
 * which reduces the result to "date guid user" or "-" and can report the status. One test instead
 * goes through the core's BeginSearchWord and PopTaskResult. The cases cover tie-breaking at the
 * current moment, the choice among diaries, quotes in values, failure statuses and popup keys.
 */
#include "analysis/search_word_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/testing/search_diaries.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::TestEntry;

constexpr char kDay[] = "2024-05-01 10:00:00";

class SearchWordTaskTest : public testing::SearchDiaryTest {
 protected:
  // "date guid user" of the popped result, or "-" when nothing was found.
  std::string Find(SearchWordRequest request, std::int32_t* error = nullptr) {
    SearchWordTask task(std::move(request));
    task.Run(&core_);
    TaskResult result;
    task.FillResult(result);
    if (error != nullptr) *error = task.status();
    // A fresh task leaves its fields empty when nothing was found, so an empty guid means no
    // result.
    if (result.guid.empty()) return "-";
    return WideToUtf8(result.date) + " " + WideToUtf8(result.guid) + " " +
           WideToUtf8(result.userName);
  }
};

// Diaries of users A, B and C, each with a matching entry at the same
// moment: which of them come after (or before) B's current entry depends on
// the user order, and inside B's own diary on the guid.
TEST_P(SearchWordTaskTest, EntriesAtTheCurrentMomentAreOrderedByUserThenGuid) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  auto& c = AddDiary("c.db");
  ASSERT_TRUE(AddEntry(a, {.date = kDay, .guid = "a5", .user = "A", .text = "hit"}));
  ASSERT_TRUE(AddEntry(b, {.date = kDay, .guid = "b3", .user = "B", .text = "hit"}));
  ASSERT_TRUE(AddEntry(b, {.date = kDay, .guid = "b5", .user = "B", .text = "current"}));
  ASSERT_TRUE(AddEntry(b, {.date = kDay, .guid = "b7", .user = "B", .text = "hit"}));
  ASSERT_TRUE(AddEntry(c, {.date = kDay, .guid = "c5", .user = "C", .text = "hit"}));
  struct Case {
    bool forward;
    std::string condition;
    const char* expected;
  };
  // Forward from B's b5: A's diary gives nothing because its dates must exceed kDay, B's diary
  // gives b7, C's gives c5, and b7 wins because B sorts before C. Backward: A gives a5, B gives
  // b3, C gives nothing, and b3 wins because B sorts after A. With user = 'A' forward, or user =
  // 'C' backward, the only diary left can match nothing.
  const Case cases[] = {
      {true, "text = 'hit'", "2024-05-01 10:00:00 b7 B"},
      {false, "text = 'hit'", "2024-05-01 10:00:00 b3 B"},
      // Without B's neighbours: C's entry comes after, A's before.
      {true, "text = 'hit' AND guid NOT LIKE 'b%'", "2024-05-01 10:00:00 c5 C"},
      {false, "text = 'hit' AND guid NOT LIKE 'b%'", "2024-05-01 10:00:00 a5 A"},
      {true, "text = 'hit' AND user = 'A'", "-"},
      {false, "text = 'hit' AND user = 'C'", "-"},
      // The core's REGEXP is known to every connection.
      {true, "REGEXP('^h.t$', text)", "2024-05-01 10:00:00 b7 B"},
      // A "?" of the page's condition takes no value of ours (it stays NULL).
      {true, "(text = ? OR text = 'hit')", "2024-05-01 10:00:00 b7 B"},
  };
  for (const Case& k : cases) {
    std::int32_t error = -1;
    EXPECT_EQ(Find({.sources = {Source(a, u"A"), Source(b, u"B"), Source(c, u"C")},
                    .guid = "b5",
                    .date = kDay,
                    .user_name = u"B",
                    .condition = k.condition,
                    .forward = k.forward, .key = u""},
                   &error),
              k.expected)
        << k.condition << (k.forward ? " forward" : " backward");
    EXPECT_EQ(error, 0) << k.condition;
  }
}

TEST_P(SearchWordTaskTest, TheNearestDateOfAllDiariesWins) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  ASSERT_TRUE(AddEntry(a, {.date = "2024-01-10 08:00:00", .guid = "a1", .user = "A", .text = "hit"}));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-03-10 08:00:00", .guid = "a2", .user = "A", .text = "hit"}));
  ASSERT_TRUE(AddEntry(b, {.date = "2024-02-10 08:00:00", .guid = "b1", .user = "B", .text = "hit"}));
  ASSERT_TRUE(AddEntry(b, {.date = "2024-02-20 08:00:00", .guid = "b2", .user = "B", .text = "hit"}));
  const std::vector<DataSource> sources = {Source(a, u"A"), Source(b, u"B")};
  struct Case {
    std::string guid;
    std::u16string user;
    std::string date;
    bool forward;
    const char* expected;
  };
  // From a1 forward, A's diary gives a2 in March and B's gives b1 in February (B sorts after A, so
  // dates from January on count), and b1 is nearer. From a2 backward, A gives a1 and B gives b2,
  // and b2's later date wins. The date-only rows compare with 2024-02-15: forward finds a2 and b2,
  // backward a1 and b1.
  const Case cases[] = {
      // Keyset search from a's first entry.
      {"a1", u"A", "2024-01-10 08:00:00", true, "2024-02-10 08:00:00 b1 B"},
      {"a2", u"A", "2024-03-10 08:00:00", false, "2024-02-20 08:00:00 b2 B"},
      // By date alone (no guid or user given).
      {"", u"A", "2024-02-15 00:00:00", true, "2024-02-20 08:00:00 b2 B"},
      {"a1", u"", "2024-02-15 00:00:00", false, "2024-02-10 08:00:00 b1 B"},
      {"", u"", "2024-03-10 08:00:00", true, "-"},
      // No date: the current entry itself, whatever the condition says.
      {"b2", u"B", "", true, "2024-02-20 08:00:00 b2 B"},
      {"b2", u"A", "", true, "-"},
  };
  for (const Case& k : cases) {
    // Each case first runs with a condition no entry meets. Keyset and date searches then find
    // nothing, while the current-entry search ignores the condition and still finds b2 in B's
    // diary. Cases with a date run again with 'hit'.
    EXPECT_EQ(Find({.sources = sources,
                    .guid = k.guid,
                    .date = k.date,
                    .user_name = k.user,
                    .condition = "text = 'none'",
                    .forward = k.forward, .key = u""}),
              k.date.empty() ? k.expected : "-")
        << k.guid << " " << k.date;
    if (k.date.empty()) continue;
    EXPECT_EQ(Find({.sources = sources,
                    .guid = k.guid,
                    .date = k.date,
                    .user_name = k.user,
                    .condition = "text = 'hit'",
                    .forward = k.forward, .key = u""}),
              k.expected)
        << k.guid << " " << k.date;
  }
}

TEST_P(SearchWordTaskTest, QuotesInValuesAreData) {
  auto& a = AddDiary("a.db");
  ASSERT_TRUE(AddEntry(a, {.date = "2024-07-01 10:00:00", .guid = "g'1", .user = "O'Brien", .text = "hit"}));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-07-01 10:00:00", .guid = "g'2", .user = "O'Brien", .text = "hit"}));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-07-02 10:00:00", .guid = "g3", .user = "O'Brien", .text = "hit"}));
  const std::vector<DataSource> sources = {Source(a, u"O'Brien")};
  // Forward from g'1, B's own-diary fragment needs guid > "g'1", which gives g'2 ahead of the next
  // day's g3. Backward from g3, the order by date then guid descending also gives g'2.
  EXPECT_EQ(Find({.sources = sources, .guid = "g'1", .date = "2024-07-01 10:00:00",
                  .user_name = u"O'Brien", .condition = "text = 'hit'", .forward = true, .key = u""}),
            "2024-07-01 10:00:00 g'2 O'Brien");
  EXPECT_EQ(Find({.sources = sources, .guid = "g3", .date = "2024-07-02 10:00:00",
                  .user_name = u"O'Brien", .condition = "text = 'hit'", .forward = false, .key = u""}),
            "2024-07-01 10:00:00 g'2 O'Brien");
  // With no date the current-entry shape is used, so the empty condition is never spliced in,
  // unlike the failing case below that has a date.
  EXPECT_EQ(Find({.sources = sources, .guid = "g'1", .date = "", .user_name = u"O'Brien",
                  .condition = "", .forward = true, .key = u""}),
            "2024-07-01 10:00:00 g'1 O'Brien");
  // A value that looks like SQL stays a value.
  EXPECT_EQ(Find({.sources = sources, .guid = "x' OR '1'='1", .date = "",
                  .user_name = u"O'Brien", .condition = "", .forward = true, .key = u""}),
            "-");
}

TEST_P(SearchWordTaskTest, FailuresGiveTheLastSourcesStatus) {
  auto& a = AddDiary("a.db");
  ASSERT_TRUE(AddEntry(a, {.date = "2024-08-01 10:00:00", .guid = "g1", .user = "A", .text = "hit"}));
  const DataSource missing{u"/nowhere/open.db", u"", u"A"};
  struct Case {
    std::vector<DataSource> sources;
    std::string condition;
    const char* expected;
    std::int32_t error;
  };
  // Status follows the last source: with the missing diary last, a's entry is still returned but
  // the status is 2; with it first, a's success resets the status to 0.
  const Case cases[] = {
      // An empty condition leaves nothing before " AND ": no statement.
      {{Source(a, u"A")}, "", "-", 110},
      {{Source(a, u"A")}, "no_such_column = 1", "-", 110},
      {{Source(a, u"A"), missing}, "text = 'hit'", "2024-08-01 10:00:00 g1 A", 2},
      {{missing, Source(a, u"A")}, "text = 'hit'", "2024-08-01 10:00:00 g1 A", 0},
  };
  for (const Case& k : cases) {
    std::int32_t error = -1;
    EXPECT_EQ(Find({.sources = k.sources, .guid = "g0", .date = "2024-07-01 00:00:00",
                    .user_name = u"A", .condition = k.condition, .forward = true, .key = u""},
                   &error),
              k.expected)
        << k.condition;
    EXPECT_EQ(error, k.error) << k.condition;
  }
  // After the failing cases, a's connection must be back in autocommit mode, so no transaction was
  // left open.
  EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(a.path())), 1);
}

// Through the core: the result names its direction and popup key, and a new
// request for the same popup replaces an older one.
TEST_P(SearchWordTaskTest, ThePoppedResultCarriesDirectionAndPopupKey) {
  auto& a = AddDiary("a.db");
  ASSERT_TRUE(AddEntry(a, {.date = "2024-09-01 10:00:00", .guid = "g1", .user = "A", .text = "hit",
                           .color = "#123456"}));
  const SearchWordRequest request{.sources = {Source(a, u"A")}, .guid = "g0",
                                  .date = "2024-08-01 00:00:00", .user_name = u"A",
                                  .condition = "text = 'hit'", .forward = true, .key = u"popup-1"};
  ASSERT_TRUE(core_.BeginSearchWord(request));
  // The same popup key is begun twice; the sorted key list at the end shows only one result per
  // key is popped.
  ASSERT_TRUE(core_.BeginSearchWord(request));
  SearchWordRequest other = request;
  other.key = u"popup-2";
  other.forward = false;
  // popup-2 searches backward from August, before the only entry in September, so its result has
  // no guid or date but still status 0.
  ASSERT_TRUE(core_.BeginSearchWord(other));
  WaitIdle();
  std::vector<std::u16string> keys;
  // result is reset on each pass so fields from one popped result do not carry into the next.
  for (TaskResult result; core_.PopTaskResult(result); result = TaskResult()) {
    EXPECT_EQ(result.type, kTaskTypeSearchWord);
    keys.push_back(result.popupGuid);
    if (result.popupGuid == u"popup-1") {
      EXPECT_TRUE(result.future);
      EXPECT_EQ(result.guid, u"g1");
      EXPECT_EQ(result.text, u"hit");
      EXPECT_EQ(result.color, u"#123456");
      EXPECT_EQ(result.userName, u"A");
      EXPECT_EQ(result.date, u"2024-09-01 10:00:00");
    } else {
      EXPECT_FALSE(result.future);
      EXPECT_EQ(result.guid, u"");
      EXPECT_EQ(result.date, u"");
    }
    EXPECT_EQ(result.error, 0);
  }
  // Results may arrive in either order, so the keys are sorted before comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"popup-1", u"popup-2"}));
}

INSTANTIATE_TEST_SUITE_P(Diaries, SearchWordTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
