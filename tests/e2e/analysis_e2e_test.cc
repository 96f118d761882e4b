// The real program's page reaches the morphological analyser through the
// program folder that App_GetExePath names, and the category database
// beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_harness.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

TEST(AnalysisE2eTest, PageGetsNounsAndCategoriesFromTheProgramFolder) {
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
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

  RunningProgram program(folder.path(), xvfb.display_name());
  ASSERT_TRUE(program.started());
  DisplayClient client(xvfb.display_name());
  ASSERT_TRUE(client.ok());
  const WindowInfo window = WaitForTitledWindow(client, program, "e2e:analysis:", 60s);
  ASSERT_NE(window.id, 0u) << "the start-up script did not report";

  // 犬 \u72ac, 猫 \u732b, 東京 \u6771\u4eac, 動物 \u52d5\u7269, 都市 \u90fd\u5e02.
  EXPECT_EQ(window.title,
            R"(e2e:analysis:nouns=[{"word":"\u72ac","count":2},{"word":"\u732b","count":1}];)"
            R"(html=["\u6771\u4eac"];lines=2;categories=["\u52d5\u7269","\u90fd\u5e02"];none=[])");

  client.PressKey(window.id, "q");
  RunResult result = program.Wait(30s);
  EXPECT_TRUE(result.exited) << "Close did not end the program";
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace velmora_e2e
