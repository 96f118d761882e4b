// Trash items copied out and deleted for good: the home Trash and a volume's
// (.Trash-<uid>, .Trash/<uid>), links resolved before the folder is judged,
// and every path that is not NAME in a Trash files folder refused untouched.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/scoped_temp_dir.h"
#include "common/testing/temporary_home_test.h"
#include "common/text_conversion.h"
#include "common/trash.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

class TrashItemsTest : public testing::TemporaryHomeTest {
 protected:
  // NAME with its info file in the Trash at `trash` (".../Trash").
  static std::string Item(const std::string& trash, const std::string& name) {
    fs::create_directories(trash + "/files");
    fs::create_directories(trash + "/info");
    Write(trash + "/files/" + name, "content of " + name);
    Write(trash + "/info/" + name + ".trashinfo", "[Trash Info]\n");
    return trash + "/files/" + name;
  }

  static void Write(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  static RecycleBinItem ItemAt(const std::string& path, const std::string& name = "restored") {
    RecycleBinItem item;
    item.recycleFilePath = Utf8ToWide(path);
    item.itemName = Utf8ToWide(name);
    return item;
  }

  ScopedTempDir dir_;
};

TEST_F(TrashItemsTest, VolumeTrashesCount) {
  const std::string uid = std::to_string(::getuid());
  const std::string paths[] = {
      Item(dir_ / ".Trash-" + uid, "a.txt"),
      Item(dir_ / ".Trash/" + uid, "b.txt"),
      Item(*home_ / "data/Trash", "c.txt"),
  };
  for (const std::string& path : paths) {
    EXPECT_TRUE(RecycleFile(ItemAt(path), Utf8ToWide(dir_ / "out"))) << path;
    EXPECT_EQ(ScopedTempDir::ReadFile(dir_ / "out/restored"),
              "content of " + fs::path(path).filename().string());
    EXPECT_TRUE(DeleteRecycleFile(ItemAt(path))) << path;
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(TrashItemsTest, LinksAreResolvedBeforeTheFolderIsJudged) {
  const std::string item = Item(*home_ / "data/Trash", "linked.txt");
  // A link to the Trash files folder leads into it: accepted.
  fs::create_directory_symlink(*home_ / "data/Trash/files", dir_ / "shortcut");
  EXPECT_TRUE(RecycleFile(ItemAt(dir_ / "shortcut/linked.txt"), Utf8ToWide(dir_ / "out")));
  // A folder merely named like a Trash, linked from the real one: refused.
  const std::string uid = std::to_string(::getuid());
  fs::create_directories(dir_ / "fake");
  Write(dir_ / "fake/victim.txt", "keep me");
  fs::create_directories(dir_ / "elsewhere/.Trash-x");
  fs::create_directory_symlink(dir_ / "fake", dir_ / "elsewhere/.Trash-x/files");
  EXPECT_FALSE(DeleteRecycleFile(ItemAt(dir_ / "elsewhere/.Trash-x/files/victim.txt")));
  EXPECT_TRUE(fs::exists(dir_ / "fake/victim.txt"));
  EXPECT_TRUE(fs::exists(item));
}

TEST_F(TrashItemsTest, RefusedPathsTouchNothing) {
  const std::string item = Item(*home_ / "data/Trash", "kept.txt");
  Write(dir_ / "plain.txt", "plain");
  const std::string refused[] = {
      "",
      "kept.txt",                                     // no folder
      *home_ / "data/Trash/files/",                   // no name
      *home_ / "data/Trash/files/.",                  // not a name
      *home_ / "data/Trash/files/..",                 //
      *home_ / "data/Trash/info/kept.txt.trashinfo",  // the info folder
      *home_ / "data/Trash/files/../info/kept.txt.trashinfo",
      dir_ / "plain.txt",  // outside any Trash
      *home_ / "data/Trash/files/missing.txt",
  };
  for (const std::string& path : refused) {
    EXPECT_FALSE(DeleteRecycleFile(ItemAt(path))) << path;
    EXPECT_FALSE(RecycleFile(ItemAt(path), Utf8ToWide(dir_ / "out"))) << path;
  }
  EXPECT_FALSE(RecycleFile(ItemAt(item, ""), Utf8ToWide(dir_ / "out")));
  EXPECT_FALSE(RecycleFile(ItemAt(item, "a/b"), Utf8ToWide(dir_ / "out")));
  EXPECT_FALSE(RecycleFile(ItemAt(item, ".."), Utf8ToWide(dir_ / "out")));
  EXPECT_TRUE(fs::exists(item));
  EXPECT_TRUE(fs::exists(*home_ / "data/Trash/info/kept.txt.trashinfo"));
  EXPECT_TRUE(fs::exists(dir_ / "plain.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

}  // namespace
}  // namespace quorvane
