// The real program's page analyses a JSON archive lying beside it, imports
// it into an encrypted diary with the pattern the analysis found, and reads
// the entries back. The page reports every step in its title.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/walking_page.h"

namespace velmora_e2e {
namespace {

TEST(ImportE2eTest, PageAnalysesAndImportsAJsonArchive) {
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("import")}});
  folder.WriteFile("archive/2024-02-03.json",
                   R"([{"guid":"a","date":"2024-02-03 08:00:00","text":"morning",)"
                   R"("html":"<p>morning</p><img data-guid=\"pic\">",)"
                   R"("images":[{"guid":"pic","extension":"png","filename":"p.png"}]},)"
                   R"({"guid":"b","text":"no date of its own"}])");
  folder.WriteFile("archive/2024-02-04.json", R"([{"guid":"c","text":"next day"}])");
  folder.WriteFile("archive/pic.png", std::string("\x89PNG\r\n\x1a\n picture", 17));

  const std::string title = RunWalkingPage(folder, "e2e:import:");

  // Entries without a date of their own take the day their file's name
  // gives; the picture is stored once and the markup names its new guid.
  EXPECT_EQ(title,
            "e2e:import:create=true;analysed=[20,\"json\",2];"
            R"(imported=[21,0,"${Succeed}:_3_/___${Fail}:_0"];)"
            R"(entries="2024-02-03 00:00:00|no date of its own|0|-;)"
            R"(2024-02-03 08:00:00|morning|1|1;2024-02-04 00:00:00|next day|0|-";)"
            R"(files="1|1";end=true)");
}

// A text diary with a picture it mentions: analysed, imported with the
// heading form the analysis found, and removed again by the page.
TEST(ImportE2eTest, PageImportsATextDiaryAndRemovesTheImport) {
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("import_text")}});
  folder.WriteFile("textdiary/diary.txt",
                   "[2024/02/03] morning\nwalk [img:photo.jpg]\n"
                   "[2024/02/04]\nrain <script>x</script>\n"
                   "[2024/02/05]\nagain [img:photo.jpg]\n");
  folder.WriteFile("textdiary/photo.jpg", std::string("\xff\xd8\xff\xe0 picture", 12));

  const std::string title = RunWalkingPage(folder, "e2e:import-text:");

  // The heading line that holds only the date is gone from its entry; the
  // mention with its marks became the picture; the script stays text.
  EXPECT_EQ(title, R"(e2e:import-text:create=true;analysed=[20,"text","[img:","]"];)"
                   R"(imported=[21,0,"${Succeed}:_3_/___${Fail}:_0"];)"
                   R"(entries="2024-02-03 00:00:00| morning\nwalk |1|1;)"
                   R"(2024-02-04 00:00:00|rain <script>x</script>|0|-;)"
                   R"(2024-02-05 00:00:00|again |1|1";)"
                   R"(files="1|2";line="${Complete}";removed=[22,0,""];left="1|0";end=true)");
}

}  // namespace
}  // namespace velmora_e2e
