// The README's second example page, examples/second-page, packed from the
// source tree as a person packs it and run on the real program: it imports
// the two sample diaries that come with it, exports, searches and looks at
// the words, and says so in page.log; the test reads the log and the
// exported files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/main/test_folders.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// The files of `folder` whose names start with `prefix` and end with `suffix`.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& prefix,
                                    const std::string& suffix) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(suffix)) found.push_back(entry.path());
  }
  return found;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(SecondPageE2eTest, TheSecondPageExampleImportsExportsSearchesAndAnalyses) {
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  ASSERT_NO_FATAL_FAILURE(folder.PackSourceFolder("examples/second-page"));
  // The dictionary as the build lays it out beside the program.
  std::filesystem::create_directory_symlink(quorvane::testing::BuildFolder() + "/program/MeCab",
                                            folder.path() + "MeCab");

  RunningProgram program(folder.path(), xvfb.display_name());
  ASSERT_TRUE(program.started());
  DisplayClient client(xvfb.display_name());
  ASSERT_TRUE(client.ok());
  const std::string log = folder.path() + "page.log";
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string said = ReadFile(log);
        return said.find("done\n") != std::string::npos || program.HasExited();
      },
      60s))
      << ReadFile(log);
  // The log, each export's name with its time stamp as "<stamp>": both
  // sources imported whole, every entry with its date; the text export holds
  // the two days of its range, the last one whole, the JSON export every
  // entry; REGEXP minds case, regexpi does not; 散歩 is in three entries.
  const std::string said = std::regex_replace(
      ReadFile(log), std::regex("velmora \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\."),
      "velmora <stamp>.");
  EXPECT_EQ(said,
            "\xEF\xBB\xBF"
            "diary open and empty: true\n"
            "sources copied: true\n"
            "text diary analysed: a text diary in 1 file(s)\n"
            "text diary imported: succeeded: 3 / failed: 0\n"
            "JSON export analysed: a json diary in 1 file(s)\n"
            "JSON export imported: succeeded: 2 / failed: 0\n"
            "entries: 5: 2024-04-28 08:30:00, 2024-04-29 21:00:00, 2024-05-01 00:00:00, "
            "2024-05-02 00:00:00, 2024-05-03 00:00:00\n"
            "exported as text: velmora <stamp>.txt with 2 entries; "
            "succeeded: 2 / failed: 0 / left out: 0\n"
            "exported as json: velmora <stamp>.json with 5 entries; "
            "succeeded: 5 / failed: 0 / left out: 0\n"
            "text REGEXP '散歩': 2024-04-28 08:30:00,2024-05-01 00:00:00,2024-05-03 00:00:00\n"
            "text REGEXP 'RIVER': 0\n"
            "regexpi('RIVER', text): 2024-05-01 00:00:00,2024-05-03 00:00:00\n"
            "App_BeginSearch 'book|tomato': 2 hits: 2024-04-29 21:00:00, 2024-05-02 00:00:00\n"
            "nouns: 散歩 3, 公園 1, 一日中 1, 駅 1, 神社 1\n"
            "trend: 散歩 3\n"
            "done\n");

  // What the exports wrote.
  const std::string exports = folder.path() + "second-page/export";
  const std::vector<std::string> texts = FilesNamed(exports, "velmora ", ".txt");
  ASSERT_EQ(texts.size(), 1u) << said;
  // UTF-8 with a byte-order mark; each entry a header line, its text (an
  // entry of a text diary keeps the line end before the next heading) and a
  // blank line.
  EXPECT_EQ(ReadFile(texts[0]),
            "\xEF\xBB\xBF--- 2024-05-01 00:00:00 ---\n"
            "朝、公園まで散歩した。The cherry trees by the river were green already.\n\n\n"
            "--- 2024-05-02 00:00:00 ---\n"
            "雨で一日中家にいた。A quiet day with a book.\n\n\n");
  const std::vector<std::string> jsons = FilesNamed(exports, "velmora ", ".json");
  ASSERT_EQ(jsons.size(), 1u) << said;
  const std::string json = ReadFile(jsons[0]);
  EXPECT_EQ(Occurrences(json, "\"date\": \"2024-0"), 5u) << json;
  EXPECT_NE(json.find("\"text\": \"庭にトマトを植えた。Planted tomatoes in the garden.\""),
            std::string::npos)
      << json;

  // The close button ends the program through the page's onAppClose.
  const WindowInfo window = WaitForTitledWindow(client, program, "A second page", 30s);
  ASSERT_NE(window.id, 0u);
  client.RequestClose(window.id);
  const RunResult result = program.Wait(30s);
  EXPECT_TRUE(result.exited) << "the close button did not end the program";
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace velmora_e2e
