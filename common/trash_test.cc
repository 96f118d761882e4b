/*
 * Moves a file with a non-ASCII name, and then a folder tree, into the Trash of the temporary
 * home, and checks the files and the info entries written there. It also checks the errors for a
 * missing path and for an empty one. A last test, run without the fixture, checks that the test
 * process's Trash lies in its temporary home as well.
 */
#include "common/trash.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/file_system.h"
#include "common/scoped_temp_dir.h"
#include "common/testing/temporary_home_test.h"
#include "tests/main/test_home.h"

namespace quorvane {
namespace {

class TrashTest : public testing::TemporaryHomeTest {
 protected:
  static std::string TrashFolder(const std::string& kind) { return *home_ / "data/Trash/" + kind; }
};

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
  // GIO reports not-found, which ErrorFromGio maps to kErrorFileNotFound.
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  // An empty path fails before GIO is asked.
  EXPECT_FALSE(MoveToRecycleBin(""));
}

// Outside the fixture too: what any test puts in the Trash lands in the
// process's temporary home, not in the Trash of whoever runs the tests.
TEST(TestProcessTrash, IsInTheTemporaryHome) {
  ScopedTempDir folder;
  const std::string file = folder.WriteFile("stray-test-file.txt", "x");
  ASSERT_TRUE(MoveToRecycleBin(file));
  EXPECT_EQ(ScopedTempDir::ReadFile(testing::TestHome() / "data/Trash/files/stray-test-file.txt"),
            "x");
}

}  // namespace
}  // namespace quorvane
