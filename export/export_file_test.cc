/*
 * Checks ExportFile's placing rules in a real temporary folder. A finished file appears under its
 * name with the mark before its bytes, and a name taken before Finish keeps its owner's file.
 * Unfinished, unopenable and over-limit files leave no entry behind.
 */
#include "export/export_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/file_size_limit_for_test.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

// Counts every entry of the folder, temporary files included, so a leftover under any name shows
// up.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(ExportFileTest, PlacesAFinishedFileUnderAFreeName) {
  ScopedTempDir folder;
  ExportFile file;
  ASSERT_TRUE(file.Open(folder / "a.json"));
  EXPECT_FALSE(std::filesystem::exists(folder / "a.json"));  // written under another name
  EXPECT_TRUE(file.Write("[1]"));
  EXPECT_EQ(file.Finish(), ExportFile::Outcome::kPlaced);
  // The three bytes EF BB BF come from Open, before the written "[1]".
  EXPECT_EQ(ScopedTempDir::ReadFile(folder / "a.json"), "\xEF\xBB\xBF[1]");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

// A name taken between the check and the placing keeps its file.
TEST(ExportFileTest, NameTakenMeanwhileKeepsItsFile) {
  ScopedTempDir folder;
  ExportFile file;
  ASSERT_TRUE(file.Open(folder / "a.json"));
  EXPECT_TRUE(file.Write(std::string(200000, 'x')));
  folder.WriteFile("a.json", "theirs");
  EXPECT_EQ(file.Finish(), ExportFile::Outcome::kNameTaken);
  EXPECT_EQ(ScopedTempDir::ReadFile(folder / "a.json"), "theirs");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(ExportFileTest, AbandonedAndFailedFilesLeaveNothing) {
  ScopedTempDir folder;
  {
    ExportFile file;
    ASSERT_TRUE(file.Open(folder / "dropped.txt"));
    EXPECT_TRUE(file.Write("partial"));
  }  // destroyed unfinished
  EXPECT_EQ(EntriesIn(folder.path()), 0u);

  ExportFile missing_folder;
  EXPECT_FALSE(missing_folder.Open(folder / "no/such/folder.txt"));
  EXPECT_EQ(missing_folder.Finish(), ExportFile::Outcome::kFailed);

  // A write past a real size limit fails, and so does everything after it.
  const int result = RunWithFileSizeLimit(100000, [&] {
    ExportFile file;
    if (!file.Open(folder / "big.txt")) return 1;
    for (int i = 0; i < 20; ++i) {
      if (!file.Write(std::string(20000, 'y'))) {
        // Once failed_ is set, even a one-byte write returns false without reaching the writer.
        if (file.Write("z")) return 2;
        return file.Finish() == ExportFile::Outcome::kFailed ? 0 : 3;
      }
    }
    // 4 means all 20 writes of 20000 bytes, 400000 in all, went past the 100000 limit without any
    // failure.
    return 4;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(EntriesIn(folder.path()), 0u);
}

}  // namespace
}  // namespace quorvane
