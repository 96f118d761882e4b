/*
 * Tests the category analysis against a temporary program folder that holds the tagger's
 * dictionary and, in some tests, a category database written for that test. SetUp points the
 * executable folder at it and registers the analysis kinds on an AppCore, so core_.GetCategory
 * reaches the MeCab analyzer; TearDown clears the folder again. Noun extraction is checked against
 * the tagger command's own output. Counting, ranking, the limit, and the missing or broken
 * database cases are checked through the core's GetCategory.
 */
#include "analysis/category_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_kinds.h"
#include "analysis/testing/category_database.h"
#include "analysis/testing/mecab_program_folder.h"
#include "common/exe_folder.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "core/app_core.h"

namespace quorvane {
namespace {

using testing::CategoryRow;
using testing::MecabProgramFolder;
using testing::WriteCategoryDatabase;
using Texts = std::vector<std::u16string>;

// A task that does nothing when run; it only gives ExtractNounBaseForms a Task whose cancel flag
// can be set.
class IdleTask : public Task {
 public:
  IdleTask() : Task(kTaskTypeGetArticleCategory) {}
  void Run(TaskManagerAbstract* /*core*/) override {}
};

class CategoryAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExeFolder(program_.base());
    RegisterAnalysisKinds(core_);
  }
  void TearDown() override { SetExeFolder(""); }

  Texts Categories(const std::u16string& text) {
    // The result starts with a leftover entry, so each expectation also shows that GetCategory
    // replaces what was there before.
    Texts result = {u"left over"};
    core_.GetCategory(result, text, nullptr, /*hold_database_lock=*/true);
    return result;
  }

  MecabProgramFolder program_;
  AppCore core_;
};

TEST_F(CategoryAnalysisTest, NounsOfEverySubclassEqualTheCommandsNouns) {
  const std::u16string text =
      u"これは三匹の犬です。東京駅で彼と会った。ＡＢＣの散歩、xyzzyの2回目。";
  std::vector<std::u16string> expected;
  const auto lines = program_.RunCommand(WideToUtf8(text));
  for (const auto& node : lines.at(0)) {
    const std::vector<std::string> fields = Split(node.feature, ",");
    // A node is expected when its first feature field is 名詞 and its seventh field, the base form,
    // is not "*"; a feature with fewer than seven fields is skipped.
    if (fields.size() >= 7 && fields[0] == "名詞" && fields[6] != "*") {
      expected.push_back(Utf8ToWide(fields[6]));
    }
  }
  EXPECT_EQ(ExtractNounBaseForms(core_, text, nullptr), expected);
  // The sample must yield more than six nouns, so the equality above compares a list of real
  // length.
  EXPECT_GT(expected.size(), 6u);

  // A stop is noticed at the first node with a base-form field (the start
  // node has one), so a cancelled task gets nothing.
  IdleTask cancelled;
  cancelled.Cancel();
  EXPECT_TRUE(ExtractNounBaseForms(core_, text, &cancelled).empty());
}

TEST_F(CategoryAnalysisTest, CountsTheFirstCategoryOfEveryOccurrence) {
  WriteCategoryDatabase(program_.base(),
                        {
                            {"犬", "動物", "ペット", std::nullopt},
                            {"猫", "動物", std::nullopt, std::nullopt},
                            // One word on two rows.
                            {"東京", "都市", "首都", "地域"},
                            {"東京", "日本", std::nullopt, std::nullopt},
                            // NULL and empty first columns count nothing.
                            {"山", std::nullopt, "地形", std::nullopt},
                            {"川", "", "地形", std::nullopt},
                        },
                        // `middle` is not counted.
                        {{"犬", "哺乳類", "哺乳類", "哺乳類"}});
  EXPECT_EQ(Categories(u"机と椅子"), Texts{});
  // Three occurrences of one word still give the category name once.
  EXPECT_EQ(Categories(u"犬と犬と犬"), Texts{u"動物"});
  // 動物 3 + 1; 都市 and 日本 once each, in the order they came.
  EXPECT_EQ(Categories(u"東京で犬と犬と猫と山と川と犬"), (Texts{u"動物", u"都市", u"日本"}));
  // An empty text has no nouns and gives an empty list.
  EXPECT_EQ(Categories(u""), Texts{});
}

TEST_F(CategoryAnalysisTest, AtMostOneHundredMostFrequentFirst) {
  std::vector<CategoryRow> rows;
  auto name = [](int i) { return "分類" + std::to_string(1000 + i); };
  for (int i = 0; i < 100; ++i) rows.push_back({"犬", name(i), std::nullopt, std::nullopt});
  for (int i = 100; i < 150; ++i) rows.push_back({"猫", name(i), std::nullopt, std::nullopt});
  for (int i = 100; i < 150; ++i) rows.push_back({"犬", name(i), std::nullopt, std::nullopt});
  WriteCategoryDatabase(program_.base(), rows);
  Texts expected;
  for (int i = 100; i < 150; ++i) expected.push_back(Utf8ToWide(name(i)));
  for (int i = 0; i < 50; ++i) expected.push_back(Utf8ToWide(name(i)));
  // Names 100 to 149 are reached from both nouns and count 2 each, while names 0 to 99 come from 犬
  // alone and count 1. The fifty doubles rank first, and only names 0 to 49 of the singles fit
  // under kMaxCategories.
  EXPECT_EQ(Categories(u"犬と猫"), expected);
}

TEST_F(CategoryAnalysisTest, WithoutTheDatabaseOrTaggerNothing) {
  // No database has been written yet, so the answer is empty.
  EXPECT_EQ(Categories(u"犬と猫"), Texts{});
  WriteCategoryDatabase(program_.base(), {{"犬", "動物", std::nullopt, std::nullopt}});
  // A file that is no database.
  MecabProgramFolder::WriteText(program_.base() + "MeCab/category/category.db", "garbage");
  // A file that does not open as a database gives nothing either.
  EXPECT_EQ(Categories(u"犬"), Texts{});
  WriteCategoryDatabase(program_.base(), {{"犬", "動物", std::nullopt, std::nullopt}});
  EXPECT_EQ(Categories(u"犬"), Texts{u"動物"});
  // Removing the resource file leaves the analyzer without a tagger, so the answer is empty even
  // with a working database.
  std::filesystem::remove(program_.resource_file());
  EXPECT_EQ(Categories(u"犬"), Texts{});
}

TEST(CategoryAnalysisWithoutAnalyzerTest, CoreAnswersEmpty) {
  AppCore core;
  Texts result = {u"x"};
  // With no analysis kinds registered, the core has no category analyzer, and the list it returns
  // is empty.
  EXPECT_TRUE(core.GetCategory(result, u"犬", nullptr, true).empty());
}

}  // namespace
}  // namespace quorvane
