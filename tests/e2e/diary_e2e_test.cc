// The real program, from its start-up script, walks a diary's main road:
// an encrypted diary is created and opened, entries are written, read,
// counted and queried, the password changes, an entry is deleted and the
// entries are listed as text. The page reports every step in its title.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/walking_page.h"

namespace velmora_e2e {
namespace {

std::string Bytes(std::size_t size, unsigned step) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * step + i / 251) & 0xFF);
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DiaryE2eTest, StartupScriptWalksAnEncryptedDiary) {
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("diary_road")}});
  const std::string image = Bytes(3000, 7);
  const std::string attachment = Bytes(12345, 13);
  folder.WriteFile("photo.png", image);
  folder.WriteFile("report.bin", attachment);

  const std::string title = RunWalkingPage(folder, "e2e:diary:");

  EXPECT_EQ(title,
            "e2e:diary:create=true;close=true;locked=true;wrongKey=false;open=true;"
            "write1=true;write2=true;write3=true;"
            R"(writes=["2:0:write-2","2:0:write-3"];)"
            R"(day=[0,"as-day",2024,3,5,["e1@2024-03-05 08:00:00","e2@2024-03-05 21:00:00"]];)"
            R"(count=3;days=["2024-03-05","2024-03-07"];)"
            R"(files=["att-1:12345:2","img-1:3000:1"];big=3000000000;saved=true;)"
            "password=true;reclose=true;oldKey=false;newKey=true;"
            R"(deleted=[8,0,"delete-1",2];left=["att-1:1","img-1:1"];export=true;end=true)");
  EXPECT_EQ(ReadFile(folder.path() + "out/report.bin"), attachment);
  EXPECT_EQ(ReadFile(folder.path() + "export/diary.txt"),
            "\xEF\xBB\xBF"
            "2024-03-05 evening rain\n2024-03-07 long walk\n");
  // The diary on disk is no plain SQLite file.
  EXPECT_NE(ReadFile(folder.path() + "diary.db").substr(0, 16),
            std::string("SQLite format 3\0", 16));
}

}  // namespace
}  // namespace velmora_e2e
