/*
 * Runs WordGraphTask end to end over diary databases that the WordDiaries fixture creates. The
 * Request helper builds a request from defaults, and Result runs the task against the fixture's
 * core, optionally reads its status, and returns the nodes that FillResult hands over. The tests
 * cover row words and tag masking, smallest distances without a centre, the centre window and its
 * own tag, and the request's condition together with a closed source.
 */
#include "analysis/word_graph_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/mecab_tagger.h"
#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Nodes = std::vector<WordGraphNode>;

class WordGraphTaskTest : public ::testing::Test {
 protected:
  // Defaults are a window of 10 bytes, 100 words, a longest word of 20 units and no condition.
  WordGraphRequest Request(std::vector<DataSource> sources, std::u16string centre = u"",
                           std::int64_t window = 10, std::int64_t most = 100,
                           std::int64_t longest = 20, std::string condition = "") {
    return {.key = u"k",
            .text = std::move(centre),
            .sources = std::move(sources),
            .distance_limit = window,
            .most_words = most,
            .longest_word = longest,
            .condition = std::move(condition),
            .mecab_folder = diaries_.folder(),
            .priority = false};
  }

  Nodes Result(WordGraphRequest request, std::int32_t* status = nullptr) {
    WordGraphTask task(std::move(request));
    task.Run(&diaries_.core());
    // The status is read after Run and before FillResult moves the nodes out.
    if (status != nullptr) *status = task.status();
    TaskResult result;
    EXPECT_TRUE(task.FillResult(result));
    EXPECT_EQ(result.guid, u"k");
    return result.graphNodes;
  }

  testing::WordDiaries diaries_;
};

TEST_F(WordGraphTaskTest, RowWordsAreTagsThenChainsAtTheirOffsets) {
  WordGraphTask task(Request({}));
  MecabTagger tagger = CreateMecabTagger(diaries_.folder());
  ASSERT_TRUE(tagger);
  std::string text = "犬 #旅行 トキオガクエン ab 猫";
  EXPECT_EQ(task.RowWordsOf(tagger.get(), text),
            (std::vector<PlacedWord>{{u"#旅行", 4}, {u"犬", 0}, {u"東京大学", 11}, {u"猫", 36}}));
  // Each byte of "#旅行" (1 + 6 bytes) becomes one '-', so the byte offsets of later words do not
  // change.
  EXPECT_EQ(text, "犬 ------- トキオガクエン ab 猫");
  // Without a tagger, the tags alone.
  std::string again = "犬 #旅行";
  // The row still gets its tags; only the chain compounds need a tagger.
  EXPECT_EQ(task.RowWordsOf(nullptr, again), (std::vector<PlacedWord>{{u"#旅行", 4}}));
}

TEST_F(WordGraphTaskTest, SmallestDistanceWithoutCentre) {
  const DataSource diary =
      diaries_.Create("a.db", {"犬ab猫", "犬" + std::string(37, 'x') + "猫の猫"});
  const Nodes nodes = Result(Request({diary}));
  // 5 bytes apart in one entry, 40 in the other; 猫 listed three times.
  EXPECT_EQ(nodes, (Nodes{{u"猫", 3, {{u"犬", 5}}}, {u"犬", 2, {{u"猫", 5}}}}));
  // With 1 as both limits, only the top-ranked 猫 is returned.
  EXPECT_EQ(Result(Request({diary}, u"", 10, 1)), (Nodes{{u"猫", 3, {{u"犬", 5}}}}));
  // A node limit of 0 still admits one node.
  EXPECT_EQ(Result(Request({diary}, u"", 10, 0)).size(), 1u);
}

TEST_F(WordGraphTaskTest, CentreWindowAndItsOwnTag) {
  // Entries without 猫 are skipped before tagging, so 亀 never appears.
  const DataSource diary = diaries_.Create(
      "a.db", {"犬、、猫", "鳥、、、猫", "#猫 と魚", "#猫好き と亀", "亀と魚", "猫カフェ"});
  // 犬 9 bytes before, 鳥 12; the centre inside "#猫" stays (an occurrence
  // at byte 1, 魚 at 8); inside "#猫好き" it is masked; the compound that
  // holds the centre word is linked, the centre itself is not.
  EXPECT_EQ(Result(Request({diary}, u"猫")),
            (Nodes{{u"猫", 3, {{u"犬", 9}, {u"魚", 7}, {u"猫カフェ", 0}}}}));
  // A window of 8 drops 犬 at 9 bytes. The count falls from 3 to 2 because only rows that link a
  // word add to it.
  EXPECT_EQ(Result(Request({diary}, u"猫", 8)),
            (Nodes{{u"猫", 2, {{u"魚", 7}, {u"猫カフェ", 0}}}}));
  // A negative window links nothing, so no node is made.
  EXPECT_EQ(Result(Request({diary}, u"猫", -1)), Nodes{});
  // No entry holds the centre, so the graph stays empty.
  EXPECT_EQ(Result(Request({diary}, u"象")), Nodes{});
}

TEST_F(WordGraphTaskTest, ConditionAndDiaries) {
  const DataSource diary = diaries_.Create("a.db", {"犬ab猫", "亀ab魚"});
  // The condition is appended to the statement as given; with its leading blank it selects the g1
  // entry alone.
  EXPECT_EQ(Result(Request({diary}, u"", 10, 100, 20, " WHERE guid='g1'")),
            (Nodes{{u"亀", 1, {{u"魚", 5}}}, {u"魚", 1, {{u"亀", 5}}}}));
  std::int32_t status = -1;
  // Without the blank, the run records status 110 and yields no nodes.
  EXPECT_EQ(Result(Request({diary}, u"", 10, 100, 20, "WHERE guid='g1'"), &status), Nodes{});
  EXPECT_EQ(status, 110);
  // The closed source comes first, and the good source's status 0 replaces its status. Both
  // entries of the good source give two nodes each.
  EXPECT_EQ(Result(Request({diaries_.Closed(), diary}), &status).size(), 4u);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace quorvane
