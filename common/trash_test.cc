#include "common/trash.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_system.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

// GLib reads HOME and XDG_DATA_HOME once, so the whole test program moves
// them into a temporary folder before anything asks.
class TrashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new ScopedTempDir();
    ::setenv("HOME", home_->path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (*home_ / "data").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }

  static std::string TrashFolder(const std::string& kind) { return *home_ / "data/Trash/" + kind; }

  static ScopedTempDir* home_;
};

ScopedTempDir* TrashTest::home_ = nullptr;

TEST_F(TrashTest, FilesAndFoldersMoveToTheTrash) {
  const std::string file = home_->WriteFile("日記.txt", "diary");
  ASSERT_TRUE(CreateDirectoriesLongPath(*home_ / "folder/inner", false, nullptr));
  home_->WriteFile("folder/inner/x", "x");

  EXPECT_TRUE(RecycleLongPath("\\\\?\\" + file));
  EXPECT_FALSE(PathFileExistsLongPath(file));
  EXPECT_EQ(ScopedTempDir::ReadFile(TrashFolder("files/日記.txt")), "diary");
  const std::string info = ScopedTempDir::ReadFile(TrashFolder("info/日記.txt.trashinfo"));
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);

  EXPECT_TRUE(MoveToRecycleBin(*home_ / "folder"));
  EXPECT_FALSE(PathFileExistsLongPath(*home_ / "folder"));
  EXPECT_EQ(ScopedTempDir::ReadFile(TrashFolder("files/folder/inner/x")), "x");
}

TEST_F(TrashTest, MissingPathFails) {
  EXPECT_FALSE(MoveToRecycleBin(*home_ / "missing"));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(MoveToRecycleBin(""));
}

}  // namespace
}  // namespace quorvane
