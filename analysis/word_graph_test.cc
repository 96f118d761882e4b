#include "analysis/word_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using Row = std::vector<PlacedWord>;

// The pairing as a direct double loop over the row's occurrences: every P
// with every Q, the limit tested after each update of an existing node.
void PairDirectly(const Row& row, std::int64_t limit, WordGraph& graph) {
  for (const PlacedWord& p : row) {
    GraphNodeLinks* node = graph.Find(p.word);
    for (const PlacedWord& q : row) {
      if (q.word == p.word) continue;
      const std::uint64_t distance =
          p.position > q.position ? p.position - q.position : q.position - p.position;
      if (node == nullptr) {
        node = &graph.At(p.word);
        node->links.At(q.word, distance);
        continue;
      }
      if (std::uint64_t* value = node->links.Find(q.word)) {
        *value = std::min(*value, distance);
      } else {
        node->links.At(q.word, distance);
      }
      if (ReachesLimit(node->links.size(), limit)) break;
    }
    if (node != nullptr) ++node->count;
  }
}

// The links of a node; none for a missing node.
const InsertionOrderedMap<std::uint64_t>& LinksOf(WordGraph& graph, const std::u16string& word) {
  static const InsertionOrderedMap<std::uint64_t> kNone;
  const GraphNodeLinks* node = graph.Find(word);
  return node != nullptr ? node->links : kNone;
}

std::vector<WordGraphNode> Nodes(const WordGraph& graph) {
  return SelectGraphNodes(graph, static_cast<std::int64_t>(kMaxGraphCandidates));
}

TEST(WordGraphPairingTest, SameLinksAndValuesAsTheDirectLoop) {
  std::mt19937 random(5);
  const std::u16string words[] = {u"A", u"B", u"C", u"D", u"E", u"F"};
  for (int round = 0; round < 3000; ++round) {
    const std::int64_t limit = static_cast<std::int64_t>(random() % 7) - 1;
    const std::size_t distinct = 1 + random() % 6;
    WordGraph fast;
    WordGraph direct;
    const int rows = 1 + static_cast<int>(random() % 4);
    for (int r = 0; r < rows; ++r) {
      Row row;
      const std::size_t length = random() % 14;
      std::uint64_t position = random() % 5;
      for (std::size_t i = 0; i < length; ++i) {
        // Mostly ascending, as tags then compounds are; now and then a jump back.
        position = random() % 8 == 0 ? random() % 40 : position + random() % 9;
        row.push_back({words[random() % distinct], position});
      }
      PairRowWords(row, limit, fast);
      PairDirectly(row, limit, direct);
    }
    ASSERT_EQ(Nodes(fast), Nodes(direct)) << "round " << round << " limit " << limit;
  }
}

TEST(WordGraphPairingTest, SmallestDistanceOverRowsAndNoSelfLinks) {
  WordGraph graph;
  PairRowWords({{u"犬", 0}, {u"猫", 5}, {u"犬", 30}}, 100, graph);
  PairRowWords({{u"犬", 0}, {u"猫", 40}}, 100, graph);
  const std::vector<WordGraphNode> nodes = Nodes(graph);
  ASSERT_EQ(nodes.size(), 2u);
  // Each listed occurrence counts for its node.
  EXPECT_EQ(nodes[0], (WordGraphNode{u"犬", 3, {{u"猫", 5}}}));
  EXPECT_EQ(nodes[1], (WordGraphNode{u"猫", 2, {{u"犬", 5}}}));
}

TEST(WordGraphPairingTest, AFullNodeGainsOneLinkPerRow) {
  WordGraph graph;
  PairRowWords({{u"a", 0}, {u"b", 1}, {u"c", 2}}, 2, graph);
  EXPECT_EQ(LinksOf(graph, u"a").size(), 2u);
  PairRowWords({{u"a", 0}, {u"d", 1}, {u"e", 2}}, 2, graph);
  EXPECT_EQ(LinksOf(graph, u"a").size(), 3u);
  EXPECT_FALSE(LinksOf(graph, u"a").Contains(u"e"));
}

// A row that repeats two words many times: the pairing follows the number of
// distinct words, so this ends at once (the direct loop would pair 10^10).
TEST(WordGraphPairingTest, LongRepetitiveRow) {
  Row row;
  for (std::uint64_t i = 0; i < 100000; ++i) row.push_back({i % 2 ? u"犬" : u"猫", i * 3});
  WordGraph graph;
  PairRowWords(row, 100, graph);
  EXPECT_EQ(Nodes(graph), (std::vector<WordGraphNode>{{u"猫", 50000, {{u"犬", 3}}},
                                                      {u"犬", 50000, {{u"猫", 3}}}}));
}

TEST(WordGraphCentreTest, WindowSumsAndLimit) {
  // Centre occurrences at 10 and 100.
  const std::vector<std::uint64_t> occurrences = {10, 100};
  WordGraph graph;
  LinkAroundCentre({{u"近い", 1}, {u"遠い", 40}, {u"京", 12}, {u"近い", 109}}, u"東京", occurrences,
                   9, 100, graph);
  // 9 bytes before is inside the window; 30 is not; a part of the centre is
  // never linked.
  EXPECT_EQ(Nodes(graph), (std::vector<WordGraphNode>{{u"東京", 2, {{u"近い", 18}}}}));

  WordGraph empty;
  LinkAroundCentre({{u"近い", 1}}, u"東京", {}, 10, 100, empty);
  LinkAroundCentre({{u"近い", 1}}, u"東京", occurrences, -1, 100, empty);
  EXPECT_TRUE(empty.empty());

  WordGraph limited;
  LinkAroundCentre({{u"a", 10}, {u"b", 10}, {u"c", 10}}, u"x", {10}, 10, 2, limited);
  EXPECT_EQ(LinksOf(limited, u"x").size(), 2u);
}

TEST(WordGraphCentreTest, OccurrencesDoNotOverlap) {
  EXPECT_EQ(FindOccurrences("aaaa", "aa"), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(FindOccurrences("xaxa", "a"), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_TRUE(FindOccurrences("abc", "").empty());
}

TEST(WordGraphSelectionTest, ByCountFirstInsertedFirstLimitTestedAfterAppending) {
  WordGraph graph;
  graph.At(u"one").count = 1;
  graph.At(u"three").count = 3;
  graph.At(u"also one").count = 1;
  graph.At(u"also three").count = 3;
  auto words = [&](std::int64_t limit) {
    std::vector<std::u16string> out;
    for (const WordGraphNode& node : SelectGraphNodes(graph, limit)) out.push_back(node.word);
    return out;
  };
  EXPECT_EQ(words(10), (std::vector<std::u16string>{u"three", u"also three", u"one", u"also one"}));
  EXPECT_EQ(words(2), (std::vector<std::u16string>{u"three", u"also three"}));
  EXPECT_EQ(words(1), std::vector<std::u16string>{u"three"});
  EXPECT_EQ(words(0), std::vector<std::u16string>{u"three"});
  EXPECT_TRUE(SelectGraphNodes(WordGraph(), 0).empty());
}

}  // namespace
}  // namespace quorvane
