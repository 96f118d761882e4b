#include "analysis/trend_words_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Words = std::vector<WordCount>;

class TrendWordsTaskTest : public ::testing::Test {
 protected:
  Words Result(std::vector<DataSource> sources, std::int64_t smallest = 3, std::int64_t most = 10,
               std::int64_t longest = 20) {
    TrendWordsTask task({.mecab_folder = diaries_.folder(),
                         .sources = std::move(sources),
                         .statement = "SELECT text FROM logs ORDER BY date;",
                         .smallest_count = smallest,
                         .most_words = most,
                         .longest_word = longest,
                         .tag = u"period",
                         .priority = false});
    task.Run(&diaries_.core());
    TaskResult result;
    EXPECT_TRUE(task.FillResult(result));
    EXPECT_EQ(result.tag, u"period");
    return result.wordCounts;
  }

  testing::WordDiaries diaries_;
};

TEST_F(TrendWordsTaskTest, FiltersAndFirstAppearanceOrder) {
  const DataSource diary =
      diaries_.Create("a.db", {"いぬと猫", "犬と猫とみかん", "犬と猫 #旅行", "犬とみかん #旅行",
                               "みかんといぬ #旅行", "いぬと鳥と鳥"});
  // Three times each: 猫 and 犬 (single kanji), いぬ (two hiragana), みかん and
  // the tag; 鳥 twice.
  EXPECT_EQ(Result({diary}), (Words{{u"みかん", 3}, {u"#旅行", 3}}));
  const DataSource words = diaries_.Create(
      "b.db", {"トキオの猫", "猫とみかん", "みかんと日本語", "#旅行 日本語と猫", "#旅行 みかん",
               "#旅行 日本語", "いぬといぬといぬ", "トキオトキオとりんご"});
  EXPECT_EQ(Result({words}), (Words{{u"東京", 3}, {u"みかん", 3}, {u"日本語", 3}, {u"#旅行", 3}}));
  EXPECT_EQ(Result({words}, 4), Words{});
  // The minimum is compared unsigned: 0 admits りんご; 東京東京 contains 東京.
  EXPECT_EQ(Result({words}, 0),
            (Words{{u"東京", 3}, {u"みかん", 3}, {u"日本語", 3}, {u"#旅行", 3}, {u"りんご", 1}}));
  EXPECT_EQ(Result({words}, -1), Words{});
  // Ranked by count, then longer first, then first seen.
  EXPECT_EQ(Result({words}, 3, 2), (Words{{u"みかん", 3}, {u"日本語", 3}}));
  EXPECT_EQ(Result({words}, 3, 0), Words{});
}

TEST_F(TrendWordsTaskTest, LongerWinsEqualCountsAndTagsLeaveTheText) {
  const std::vector<std::string> texts(3, "日本語と日本 #トキオガクエン");
  const DataSource diary = diaries_.Create("a.db", texts);
  // The long tag is neither counted nor read: 東京 and 大学 are not seen.
  EXPECT_EQ(Result({diary}, 3, 10, 5), (Words{{u"日本語", 3}}));
  // With room for it, the tag counts and its text still leaves the entry.
  EXPECT_EQ(Result({diary}, 3, 10, 20), (Words{{u"#トキオガクエン", 3}, {u"日本語", 3}}));
}

TEST_F(TrendWordsTaskTest, FirstAppearanceRestartsInEachDiary) {
  const DataSource first =
      diaries_.Create("a.db", {"日本語", "みかん", "日本語", "みかん", "日本語", "みかん"});
  const DataSource second = diaries_.Create("b.db", {"りんご", "りんご", "りんご"});
  // りんご is the first word of its diary: it takes the place of order 0
  // beside 日本語, ahead of みかん; equal places keep the first counted first.
  EXPECT_EQ(Result({first, second}), (Words{{u"日本語", 3}, {u"りんご", 3}, {u"みかん", 3}}));
}

}  // namespace
}  // namespace quorvane
