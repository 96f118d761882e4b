/*
 * Tests the reading-form equivalences, and AutoCompleteTask end to end on diaries built by the
 * WordDiaries fixture. The cases cover prefixes in several scripts, the length limit, counting and
 * ranking, the result limit and the empty prefix.
 */
#include "analysis/auto_complete_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::u16string>;

TEST(ReadingFormTest, IgnoresCaseWidthScriptAndSmallKana) {
  const std::u16string forms[] = {u"とうきょう", u"トウキョウ", u"ﾄｳｷｮｳ", u"とうきよう"};
  // Small ょ becomes large ヨ in the reading form, which is why all four spellings meet at トウキヨウ.
  for (const std::u16string& form : forms) EXPECT_EQ(ReadingForm(form), u"トウキヨウ");
  EXPECT_EQ(ReadingForm(u"VisuAL"), u"visual");
  // Lowering keeps the width, so full-width Latin letters stay full-width.
  EXPECT_EQ(ReadingForm(u"ＶＩＳ"), u"ｖｉｓ");
}

class AutoCompleteTaskTest : public ::testing::Test {
 protected:
  std::unique_ptr<AutoCompleteTask> Run(std::vector<DataSource> sources, const std::string& prefix,
                                        std::int64_t most = 20, std::int64_t longest = 20) {
    auto task = std::make_unique<AutoCompleteTask>(
        AutoCompleteRequest{.mecab_folder = diaries_.folder(),
                            .text = prefix,
                            .sources = std::move(sources),
                            .statement = "SELECT text FROM logs ORDER BY guid;",
                            .most_candidates = most,
                            .longest_completion = longest});
    task->Run(&diaries_.core());
    return task;
  }

  Texts Result(std::vector<DataSource> sources, const std::string& prefix, std::int64_t most = 20,
               std::int64_t longest = 20) {
    TaskResult result;
    EXPECT_TRUE(Run(std::move(sources), prefix, most, longest)->FillResult(result));
    return result.resultWords;
  }

  testing::WordDiaries diaries_;
};

TEST_F(AutoCompleteTaskTest, PrefixInAnyScriptAndWhatEqualsIt) {
  const DataSource diary = diaries_.Create("a.db", {"東京に行く", "トキオガクエン", "冬"});
  struct Case {
    std::string prefix;
    std::int64_t longest;
    Texts result;
  };
  // The three kana spellings of one prefix must give the same candidates.
  const Case cases[] = {
      {"とう", 20, {u"東京", u"東京大学"}},
      {"トウ", 20, {u"東京", u"東京大学"}},
      {"ﾄｳ", 20, {u"東京", u"東京大学"}},
      // A reading equal to the prefix is no candidate; the compound goes on
      // from the last field read (the pronunciation).
      {"とうきょう", 20, {}},
      {"とーきょー", 20, {u"東京大学"}},
      // The length of word and piece, without the blank, against the limit.
      {"とう", 3, {u"東京"}},
      {"とう", 4, {u"東京", u"東京大学"}},
      {"", 20, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Result({diary}, c.prefix, 20, c.longest), c.result) << c.prefix;
}

TEST_F(AutoCompleteTaskTest, LatinPiecesAndCounts) {
  const DataSource diary = diaries_.Create(
      "a.db", {"ヴィジュスタジとヴィジュ", "ヴィジュスタジとヴィジュ", "ヴィジュスタジとヴィジュ"});
  // Visual twice per entry; the compound with its blank once.
  EXPECT_EQ(Run({diary}, "VIS")->ranked(),
            (std::vector<WordCount>{{u"Visual", 6}, {u"Visual Studio", 3}}));
  // With a limit of 1 only the most frequent word remains; 0 and -5 both give nothing.
  EXPECT_EQ(Result({diary}, "VIS", 1), Texts{u"Visual"});
  EXPECT_EQ(Result({diary}, "VIS", 0), Texts{});
  EXPECT_EQ(Result({diary}, "VIS", -5), Texts{});
}

TEST_F(AutoCompleteTaskTest, EmptyPrefixReadsNothing) {
  // The closed diary shows whether a pass ran. With an empty prefix none does and the status stays
  // 0, while a real prefix reaches the pass, which reports 2.
  EXPECT_EQ(Run({diaries_.Closed()}, "")->status(), 0);
  EXPECT_EQ(Run({diaries_.Closed()}, "と")->status(), 2);
}

}  // namespace
}  // namespace quorvane
