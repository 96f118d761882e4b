/*
 * Tests the article-category pieces from the bottom up. The pure distance, weight and candidate
 * functions run on hand-built lists, and keyword extraction runs against an in-memory logs table
 * tagged with a user dictionary. Run's status is checked against a diary created on disk and one
 * that does not exist. The status test varies the order of the sources, since the last pass sets
 * the status.
 */
#include "analysis/article_category_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis/mecab_tagger.h"
#include "analysis/testing/mecab_program_folder.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::MecabProgramFolder;
using Texts = std::vector<std::u16string>;

// The distance NounDistances reports when no keyword occurs at all.
constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max();

struct DistanceCase {
  Texts nouns;
  Texts keywords;
  std::vector<std::uint64_t> distances;
};

TEST(NounDistancesTest, NearestKeywordOccurrence) {
  // In row four, the keywords j, k, k hold a duplicate, which changes nothing; the middle a at
  // index 2 is two places from both ends.
  const DistanceCase cases[] = {
      {{u"a", u"k", u"b", u"c", u"d", u"k", u"e"}, {u"k"}, {1, 0, 1, 2, 1, 0, 1}},
      {{u"a", u"b", u"c"}, {u"z"}, {kFar, kFar, kFar}},
      {{u"a", u"b", u"c"}, {}, {kFar, kFar, kFar}},
      {{u"k", u"a", u"a", u"a", u"j"}, {u"j", u"k", u"k"}, {0, 1, 2, 1, 0}},
      {{}, {u"k"}, {}},
  };
  for (const DistanceCase& c : cases) {
    std::vector<NounDistance> expected;
    for (std::size_t i = 0; i < c.nouns.size(); ++i)
      expected.push_back({c.nouns[i], c.distances[i]});
    EXPECT_EQ(NounDistances(c.nouns, c.keywords), expected);
  }
}

struct WeightCase {
  std::vector<std::uint64_t> distances;  // occurrences of one noun
  float weight;                          // 0 when never inserted
  bool candidate;
};

TEST(ProximityWeightsTest, SinglePrecisionSumsAgainstTheThreshold) {
  // Distance 100 still adds 1/101 and inserts the noun. Distance 101 and the far value are
  // rejected before any insert, so Find gives null and the expected weight is 0.
  const WeightCase cases[] = {
      {{0}, 1.0f, true},
      {{1}, 0.5f, false},
      {{2}, 1.0f / 3.0f, false},
      {{100}, 1.0f / 101.0f, false},
      {{101}, 0.0f, false},
      {{kFar}, 0.0f, false},
      // 0.5 + 0.1 is exactly the float 0.6; 0.5 + 1/11 falls short.
      {{1, 9}, 0.6f, true},
      {{1, 10}, 0.5f + 1.0f / 11.0f, false},
      {{1, 1}, 1.0f, true},
  };
  for (const WeightCase& c : cases) {
    CategoryWeights weights;
    std::vector<NounDistance> distances;
    for (std::uint64_t distance : c.distances) distances.push_back({u"犬", distance});
    AddProximityWeights(distances, weights);
    const float* weight = weights.Find(u"犬");
    EXPECT_EQ(weight == nullptr ? 0.0f : *weight, c.weight) << c.distances.back();
    EXPECT_EQ(!CandidateNouns(weights).empty(), c.candidate) << c.distances.back();
  }
}

TEST(ProximityWeightsTest, CandidatesHeaviestFirstTiesInInsertionOrderAtMostHundred) {
  CategoryWeights weights;
  weights.At(u"light", 0.7f);
  weights.At(u"heavy", 3.0f);
  weights.At(u"under", 0.59f);
  weights.At(u"tie one", 1.0f);
  weights.At(u"tie two", 1.0f);
  // under falls below 0.6 and is left out; the two 1.0 ties keep the order they were inserted in.
  EXPECT_EQ(CandidateNouns(weights), (Texts{u"heavy", u"tie one", u"tie two", u"light"}));
  // 150 more nouns of weight 2 make 154 candidates, which are cut to 100. heavy stays first, and
  // na, the first-inserted of the new equal weights, comes next.
  for (int i = 0; i < 150; ++i) weights.At(u"n" + std::u16string(1, char16_t(u'a' + i)), 2.0f);
  const Texts many = CandidateNouns(weights);
  ASSERT_EQ(many.size(), kMaxCandidates);
  EXPECT_EQ(many[0], u"heavy");
  EXPECT_EQ(many[1], u"na");
}

class ArticleNounsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four nouns of five units each, and Latin words of two and three letters.
    program_.AddUserDictionary(
        "ヴェルモラ,1285,1285,1000,名詞,一般,*,*,*,*,ヴェルモラ,ヴ,ヴ\n"
        "クオルヴァ,1285,1285,1000,名詞,一般,*,*,*,*,クオルヴァ,ク,ク\n"
        "ネイドーン,1285,1285,1000,名詞,一般,*,*,*,*,ネイドーン,ネ,ネ\n"
        "ソリヴァン,1285,1285,1000,名詞,一般,*,*,*,*,ソリヴァン,ソ,ソ\n"
        "QV,1285,1285,1000,名詞,一般,*,*,*,*,QV,キュ,キュ\n"
        "QVX,1285,1285,1000,名詞,一般,*,*,*,*,QVX,キュ,キュ\n");
    tagger_ = CreateMecabTagger(program_.base());
    ASSERT_TRUE(tagger_);
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    sqlite3_exec(db_, "CREATE TABLE logs(guid TEXT, text TEXT);", nullptr, nullptr, nullptr);
  }
  void TearDown() override { sqlite3_close(db_); }

  void AddEntry(const std::string& guid, const std::string& text) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO logs VALUES(?, ?);", -1, &insert, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the strings, which live only for this call.
    sqlite3_bind_text(insert, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
  }

  Texts Keywords(const std::u16string& guid) {
    GetArticleCategoryRequest request;
    request.guid = guid;
    ArticleCategoryTask task(std::move(request));
    Texts keywords;
    EXPECT_EQ(task.ExtractEntryNouns(core_, db_, tagger_.get(), keywords), 0);
    // ExtractEntryNouns must leave no transaction open; autocommit 1 shows that it ended its own.
    EXPECT_EQ(sqlite3_get_autocommit(db_), 1);
    return keywords;
  }

  MecabProgramFolder program_;
  MecabTagger tagger_;
  AppCore core_;
  sqlite3* db_ = nullptr;
};

TEST_F(ArticleNounsTest, KeywordCompoundsOfEveryRunUpToSixteenUnits) {
  AddEntry("g1", "ヴェルモラクオルヴァネイドーンソリヴァン。");
  const std::u16string v = u"ヴェルモラ", q = u"クオルヴァ", n = u"ネイドーン", s = u"ソリヴァン";
  // From each start the compounds stop before 20 units, so the second start gives q, q+n and q+n+s
  // at 15 units.
  EXPECT_EQ(Keywords(u"g1"), (Texts{v, v + q, v + q + n, q, q + n, q + n + s, n, n + s, s}));
}

TEST_F(ArticleNounsTest, KeywordsOfTheChosenEntryOnly) {
  AddEntry("g1", "犬と猫");
  AddEntry("g2", "東京");
  AddEntry("it's", "山と川");
  EXPECT_EQ(Keywords(u"g2"), Texts{u"東京"});
  // The guid is bound: a quote in it is just a character.
  EXPECT_EQ(Keywords(u"it's"), (Texts{u"山", u"川"}));
  // The whole string is compared as one guid, matches no row and yields no keywords.
  EXPECT_EQ(Keywords(u"g1' OR '1'='1"), Texts{});
  EXPECT_EQ(Keywords(u"missing"), Texts{});

  GetArticleCategoryRequest request;
  request.guid = u"g1";
  ArticleCategoryTask task(std::move(request));
  Texts keywords;
  EXPECT_EQ(task.ExtractEntryNouns(core_, nullptr, tagger_.get(), keywords), 87);
  EXPECT_EQ(task.ExtractEntryNouns(core_, db_, nullptr, keywords), 87);
  // Both invalid-argument returns happen before anything is appended.
  EXPECT_TRUE(keywords.empty());
}

TEST_F(ArticleNounsTest, WeightedNounsLeaveOutPronounsKanaAndShortLatinWords) {
  // Only QVX and 犬 are expected: QV is a two-letter Latin word, ゐ is a single kana, and the
  // remaining words fall to the pronoun or noun rules.
  EXPECT_EQ(WeightedNounsOf(*tagger_, "これはQVとQVXとゐと犬"), (Texts{u"QVX", u"犬"}));
}

// The status of the last diary's pass: 2 for one not open, 0 after a pass
// that ran; missing analyser files leave it as it was. It never reaches the
// page, but the order of passes decides it.
TEST(ArticleCategoryStatusTest, LastPassDecides) {
  MecabProgramFolder program;
  AppCore core;
  const std::u16string open = Utf8ToWide(program.temp() / "open.db");
  const std::u16string closed = Utf8ToWide(program.temp() / "closed.db");
  std::vector<SqlStatementObject> schema = testing::DiarySchemaStatements();
  // g1 is the chosen entry; g2 shares its noun 犬, so the pass has a keyword to measure from.
  schema.push_back({"INSERT INTO logs(guid, text) VALUES('g1', '犬と猫'), ('g2', '犬の散歩')", {}});
  ASSERT_TRUE(SQLCreate(core, open, WideBytesToBase64(u"pass"), schema, true, 1000));

  struct Case {
    std::vector<std::u16string> files;
    std::string folder;
    std::int32_t status;
  };
  // closed.db is never created, so GetDatabase returns null for it and that pass sets 2. With the
  // analyser folder missing, the open diary's pass returns early and keeps whatever status came
  // before: 2 after the closed one, and 0 when alone.
  const Case cases[] = {
      {{closed}, program.base(), 2},
      {{open}, program.base(), 0},
      {{closed, open}, program.base(), 0},
      {{open, closed}, program.base(), 2},
      {{closed, open}, program.temp() / "nothing/", 2},
      {{open}, program.temp() / "nothing/", 0},
  };
  for (const Case& c : cases) {
    GetArticleCategoryRequest request;
    for (const std::u16string& file : c.files) request.sources.push_back({file, u"", u"me"});
    request.guid = u"g1";
    request.mecab_folder = c.folder;
    ArticleCategoryTask task(std::move(request));
    task.Run(&core);
    EXPECT_EQ(task.status(), c.status) << c.files.size() << " " << c.folder;
    // No category analysis is installed in this core.
    EXPECT_TRUE(task.categories().empty());
  }
  SQLClose(core, open);
}

}  // namespace
}  // namespace quorvane
