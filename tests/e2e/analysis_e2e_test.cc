// The real program's page reaches the morphological analyser through the
// program folder that App_GetExePath names, and the category database
// beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/walking_page.h"

namespace velmora_e2e {
namespace {

TEST(AnalysisE2eTest, PageGetsNounsAndCategoriesFromTheProgramFolder) {
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("analysis")}});
  // The dictionary as the build lays it out, and a category database.
  folder.WriteFile("MeCab/etc/mecabrc", "dicdir = $(rcpath)/../dic/ipadic\n");
  std::filesystem::create_directories(folder.path() + "MeCab/dic");
  std::filesystem::create_directories(folder.path() + "MeCab/category");
  std::filesystem::create_directory_symlink("/var/lib/mecab/dic/ipadic-utf8",
                                            folder.path() + "MeCab/dic/ipadic");
  const std::string database = folder.path() + "MeCab/category/category.db";
  ASSERT_EQ(std::system(("sqlite3 '" + database +
                         "' \"CREATE TABLE small(word TEXT, category1_natural TEXT,"
                         " category2_natural TEXT, category3_natural TEXT);"
                         " INSERT INTO small VALUES('犬', '動物', NULL, NULL),"
                         " ('猫', '動物', NULL, NULL), ('東京', '都市', '首都', NULL);\"")
                            .c_str()),
            0);

  const std::string title = RunWalkingPage(folder, "e2e:analysis:");

  // 犬 \u72ac, 猫 \u732b, 東京 \u6771\u4eac, 動物 \u52d5\u7269, 都市 \u90fd\u5e02.
  EXPECT_EQ(title,
            R"(e2e:analysis:nouns=[{"word":"\u72ac","count":2},{"word":"\u732b","count":1}];)"
            R"(html=["\u6771\u4eac"];lines=2;categories=["\u52d5\u7269","\u90fd\u5e02"];none=[])");
}

}  // namespace
}  // namespace velmora_e2e
