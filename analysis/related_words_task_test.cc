#include "analysis/related_words_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::u16string>;

class RelatedWordsTaskTest : public ::testing::Test {
 protected:
  // The default pattern names a subject the texts do not hold.
  RelatedWordsRequest Request(std::vector<DataSource> sources, std::string pattern = "主題",
                              std::int64_t most = 20, std::int64_t longest = 20) {
    return {.mecab_folder = diaries_.folder(),
            .text = std::move(pattern),
            .sources = std::move(sources),
            .statement = "SELECT text FROM logs ORDER BY guid;",
            .query = std::u16string(u"q"),
            .most_words = most,
            .longest_word = longest};
  }

  // The counted compounds with their counts, most frequent first.
  std::vector<WordCount> Counted(RelatedWordsRequest request) {
    RelatedWordsTask task(std::move(request));
    task.Run(&diaries_.core());
    return task.ranked();
  }

  Texts Result(RelatedWordsRequest request, std::int32_t* status = nullptr) {
    RelatedWordsTask task(std::move(request));
    task.Run(&diaries_.core());
    if (status != nullptr) *status = task.status();
    TaskResult result;
    EXPECT_TRUE(task.FillResult(result));
    EXPECT_EQ(result.guid, u"q");
    return result.resultWords;
  }

  static std::uint64_t CountOf(const std::vector<WordCount>& counted, const std::u16string& word) {
    for (const WordCount& entry : counted) {
      if (entry.word == word) return entry.count;
    }
    return 0;
  }

  testing::WordDiaries diaries_;
};

TEST_F(RelatedWordsTaskTest, CountsEntryTextsAndNeedsThree) {
  std::string repeated;
  for (int i = 0; i < 10; ++i) repeated += "猫と";
  const DataSource diary =
      diaries_.Create("a.db", {"犬と鳥", "犬の鳥", "犬", repeated, "猫", "魚と魚"});
  const std::vector<WordCount> counted = Counted(Request({diary}));
  EXPECT_EQ(CountOf(counted, u"犬"), 3u);
  EXPECT_EQ(CountOf(counted, u"猫"), 2u);  // ten times in one entry count once
  EXPECT_EQ(CountOf(counted, u"鳥"), 2u);
  EXPECT_EQ(Result(Request({diary})), Texts{u"犬"});
}

TEST_F(RelatedWordsTaskTest, ExclusionAndRepeatedStarts) {
  // 東京 大学 Visual side by side, three times.
  const std::vector<std::string> three(3, "トキオガクエンヴィジュ");
  const DataSource diary = diaries_.Create("a.db", three);
  std::vector<WordCount> counted = Counted(Request({diary}, "大学"));
  std::vector<std::u16string> words;
  for (const WordCount& entry : counted) words.push_back(entry.word);
  EXPECT_EQ(words, (Texts{u"東京", u"Visual"}));

  // 東京 followed by 大学, later by Visual: the second 東京 ends at once.
  const DataSource second = diaries_.Create("b.db", {"トキオガクエンの日、トキオヴィジュ"});
  counted = Counted(Request({second}));
  for (const std::u16string& word : Texts{u"東京", u"東京大学", u"大学", u"Visual"}) {
    EXPECT_EQ(CountOf(counted, word), 1u) << static_cast<int>(word.size());
  }
  EXPECT_EQ(CountOf(counted, u"東京 Visual"), 0u);
  EXPECT_EQ(CountOf(counted, u"東京Visual"), 0u);

  // Compounds longer than the limit are not formed.
  counted = Counted(Request({diary}, "主題", 20, 3));
  EXPECT_EQ(CountOf(counted, u"東京大学"), 0u);
  EXPECT_EQ(CountOf(counted, u"東京"), 3u);
}

TEST_F(RelatedWordsTaskTest, PatternFlagsAndBadPattern) {
  const std::vector<std::string> three(3, "日本語と犬");
  const DataSource diary = diaries_.Create("a.db", three);
  struct Case {
    std::string pattern;
    Texts result;
  };
  const Case cases[] = {
      {"日本語", {u"犬"}},
      {"犬|日本語", {}},
      // Never at the ends of the compound: the anchors do not match there.
      {"^犬$", {u"日本語", u"犬"}},
      {"^犬", {u"日本語", u"犬"}},
      // A pattern that does not compile excludes nothing; the empty pattern
      // compiles and matches every compound.
      {"(", {u"日本語", u"犬"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Result(Request({diary}, c.pattern)), c.result) << c.pattern;
}

TEST_F(RelatedWordsTaskTest, ContainmentAndTheCandidateLimit) {
  // 日本語 and 日本 five times each: the first counted ranks first and the
  // other is dropped as part of it.
  const std::vector<std::string> five(5, "日本語と日本");
  std::vector<std::string> texts = five;
  for (int i = 0; i < 4; ++i) texts.push_back("犬と猫");
  const DataSource diary = diaries_.Create("a.db", texts);
  EXPECT_EQ(Result(Request({diary})), (Texts{u"日本語", u"犬", u"猫"}));
  // The limit counts the words examined: 日本 takes a place and gives none.
  EXPECT_EQ(Result(Request({diary}, "主題", 3)), (Texts{u"日本語", u"犬"}));
  EXPECT_EQ(Result(Request({diary}, "主題", 0)), Texts{});
  // Compared unsigned: a negative limit examines every word.
  EXPECT_EQ(Result(Request({diary}, "主題", -1)), (Texts{u"日本語", u"犬", u"猫"}));
}

TEST_F(RelatedWordsTaskTest, DiariesAddUpAndTheLastPassGivesTheStatus) {
  const DataSource first = diaries_.Create("a.db", {"犬", "犬"});
  const DataSource second = diaries_.Create("b.db", {"犬"});
  std::int32_t status = -1;
  EXPECT_EQ(Result(Request({diaries_.Closed(), first, second}), &status), Texts{u"犬"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Result(Request({first, diaries_.Closed()}), &status), Texts{});
  EXPECT_EQ(status, 2);
  RelatedWordsRequest failing = Request({first});
  failing.statement = "SELECT text FROM nowhere;";
  EXPECT_EQ(Result(std::move(failing), &status), Texts{});
  EXPECT_EQ(status, 110);
}

}  // namespace
}  // namespace quorvane
