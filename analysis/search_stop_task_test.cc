// A stop request may arrive at any moment of a search: whichever question of
// the stop test answers "stop" first, the task ends without a crash, its
// transaction is ended and the database mutex is free again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/search_file_task.h"
#include "analysis/search_task.h"
#include "analysis/search_word_task.h"
#include "analysis/testing/search_diaries.h"
#include "common/text_conversion.h"
#include "core/testing/forwarding_core.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::PatternBytes;

// Two diaries, each with one stored file and six entries on six days that all contain walk and
// refer to that file, give every search kind several rows to stop between.
class SearchStopTest : public testing::SearchDiaryTest {
 protected:
  void SetUp() override {
    SearchDiaryTest::SetUp();
    for (const char* name : {"a.db", "b.db"}) {
      auto& diary = AddDiary(name);
      const std::string bytes = PatternBytes(300, 3);
      ASSERT_TRUE(diary.StoreFile("f-1", "bin", bytes));
      for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-0" + std::to_string(i + 1) + " 10:00:00",
                                     .guid = "g" + std::to_string(i), .user = "me",
                                     .text = "walk", .image = R"([{"guid":"f-1"}])"}));
      }
      // The chosen file holds the stored bytes, so the file search finds a guid in each diary; it
      // is rewritten with the same bytes for each diary.
      std::ofstream(folder_ / "chosen.bin", std::ios::binary) << bytes;
    }
  }

  // Each kind of search over both diaries, built afresh.
  std::vector<std::function<std::unique_ptr<Task>()>> Searches() {
    // Each factory builds a new task because every kind is run many times; the file search names
    // the chosen file twice, which the digest step reduces to one key.
    const std::vector<DataSource> sources = {Source(*diaries_[0], u"me"),
                                             Source(*diaries_[1], u"me")};
    const std::u16string chosen = Utf8ToWide(folder_ / "chosen.bin");
    return {
        [=] {
          return std::make_unique<SearchTask>(SearchRequest{
              .sources = sources, .statement = "SELECT date, guid, user FROM logs"});
        },
        [=] {
          return std::make_unique<SearchFileTask>(
              SearchFileRequest{.sources = sources, .paths = chosen + u";" + chosen});
        },
        [=] {
          return std::make_unique<SearchWordTask>(
              SearchWordRequest{.sources = sources, .guid = "g0", .date = "2024-01-01 10:00:00",
                                .user_name = u"me", .condition = "text = 'walk'",
                                .forward = true, .key = u"k"});
        },
    };
  }
};

TEST_P(SearchStopTest, AStopAtAnyQuestionEndsTheSearchCleanly) {
  int kind = 0;
  for (const auto& make : Searches()) {
    // Counts the questions of a whole run first.
    int total = 0;
    // A first run whose stop test always answers no counts the questions; more than two are
    // required so that stops land at several points.
    testing::ForwardingCore counting(core_, [&] {
      ++total;
      return false;
    });
    make()->Run(&counting);
    ASSERT_GT(total, 2) << kind;
    // For each question number a new run stops there, and neither diary may be left inside a
    // transaction afterwards.
    for (int stop_at = 1; stop_at <= total; ++stop_at) {
      int asked = 0;
      testing::ForwardingCore stopping(core_, [&] { return ++asked >= stop_at; });
      make()->Run(&stopping);
      for (const auto& diary : diaries_) {
        EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(diary->path())), 1)
            << "kind " << kind << ", stop at " << stop_at;
      }
    }
    ++kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Diaries, SearchStopTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
