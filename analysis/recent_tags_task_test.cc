/*
 * Runs RecentTagsTask over small diaries built by WordDiaries and checks the words FillResult
 * hands back. It covers tags ranked before nouns, the two limits, where tags end, the word length
 * limit, Latin words split apart, the condition string, and a closed diary among the sources.
 */
#include "analysis/recent_tags_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::u16string>;

class RecentTagsTaskTest : public ::testing::Test {
 protected:
  // Runs one task with the given limits and condition, reports its status when asked, and checks
  // that the key returns as the guid.
  Texts Result(std::vector<DataSource> sources, std::int64_t tags = 10, std::int64_t nouns = 10,
               std::int64_t longest = 20, const std::string& condition = "",
               std::int32_t* status = nullptr) {
    RecentTagsTask task({.key = u"k",
                         .sources = std::move(sources),
                         .most_first = tags,
                         .most_second = nouns,
                         .longest_word = longest,
                         .condition = condition,
                         .mecab_folder = diaries_.folder()});
    task.Run(&diaries_.core());
    if (status != nullptr) *status = task.status();
    TaskResult result;
    EXPECT_TRUE(task.FillResult(result));
    EXPECT_EQ(result.guid, u"k");
    return result.resultTexts;
  }

  testing::WordDiaries diaries_;
};

TEST_F(RecentTagsTaskTest, TagsFirstThenNounsSeenTwice) {
  const DataSource diary =
      diaries_.Create("a.db", {"#旅行 みかんと猫", "みかんの話 #Travel", "#travel\r\n#旅行",
                               "#みかん りんごとりんごとりんご"});
  // 旅行 twice, the other tags once; みかん twice but also a tag; りんご
  // three times; nouns of one character never.
  EXPECT_EQ(Result({diary}), (Texts{u"#旅行", u"#Travel", u"#travel", u"#みかん", u"りんご"}));
  // A tag limit of 0 leaves only the noun; negative limits give nothing, since a limit below one
  // appends no word.
  EXPECT_EQ(Result({diary}, 0, 10), Texts{u"りんご"});
  EXPECT_EQ(Result({diary}, 1, 0), Texts{u"#旅行"});
  EXPECT_EQ(Result({diary}, 0, 0), Texts{});
  EXPECT_EQ(Result({diary}, -1, -1), Texts{});
  // The condition is passed with its leading blank and selects one entry, whose tag and
  // thrice-seen noun are all that remain.
  EXPECT_EQ(Result({diary}, 10, 10, 20, " WHERE guid='g3'"), (Texts{u"#みかん", u"りんご"}));
}

TEST_F(RecentTagsTaskTest, TagEndsAndLongTags) {
  const std::string full_width_space = "\xE3\x80\x80";
  const DataSource diary =
      diaries_.Create("a.db", {"#a#bb x", "#東京" + full_width_space + "大学 です",
                               "#トキオガクエン", "#トキオガクエン", "end #last"});
  // "#a" runs into the next "#" and is no tag; the full-width space is part
  // of its tag. The long tag (8 units) stays in the text, so its nouns count.
  EXPECT_EQ(Result({diary}, 10, 10, 6), (Texts{u"#bb", u"#東京\u3000大学", u"#last", u"東京大学"}));
}

TEST_F(RecentTagsTaskTest, LatinWordsStandAlone) {
  const DataSource diary = diaries_.Create("a.db", {"ヴィジュスタジ", "ヴィジュスタジ"});
  EXPECT_EQ(Result({diary}), (Texts{u"Visual", u"Studio"}));
}

TEST_F(RecentTagsTaskTest, ConditionWithoutItsBlankAndDiaryNotOpen) {
  const DataSource diary = diaries_.Create("a.db", {"#tag"});
  std::int32_t status = -1;
  // Without the leading blank the pass reports 110 and no words come back.
  EXPECT_EQ(Result({diary}, 10, 10, 20, "WHERE guid='g0'", &status), Texts{});
  EXPECT_EQ(status, 110);
  // A closed diary first does not stop the next source, and the last pass's status, 0, is the one
  // kept.
  EXPECT_EQ(Result({diaries_.Closed(), diary}, 10, 10, 20, "", &status), Texts{u"#tag"});
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace quorvane
