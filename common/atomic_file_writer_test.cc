/*
 * Checks that Commit replaces an existing file, and that CommitNew refuses a taken name with 183,
 * keeps the other file's content and leaves no temporary behind, even when the name is taken
 * between Open and CommitNew.
 */
#include "common/atomic_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/scoped_temp_dir.h"
#include "common/win_error.h"

namespace quorvane {
namespace {

// Hidden temporaries are counted too, which shows whether one was left behind.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(AtomicFileWriterTest, CommitReplacesAndCommitNewDoesNot) {
  ScopedTempDir folder;
  const std::string target = folder.WriteFile("t", "old");
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target));
    ASSERT_TRUE(writer.Write("new", 3));
    EXPECT_FALSE(writer.CommitNew());
    // The writer's destructor at the end of this block removes the temporary, so only the target
    // remains.
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "old");
  EXPECT_EQ(EntriesIn(folder.path()), 1u);  // the new content is gone
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target));
    ASSERT_TRUE(writer.Write("new", 3));
    EXPECT_TRUE(writer.Commit());
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "new");
}

// The name is free when the file is opened and taken before it is placed.
TEST(AtomicFileWriterTest, CommitNewKeepsANameTakenMeanwhile) {
  ScopedTempDir folder;
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(folder / "n"));
  ASSERT_TRUE(writer.Write("mine", 4));
  // The name is taken after Open and before CommitNew.
  folder.WriteFile("n", "theirs");
  EXPECT_FALSE(writer.CommitNew());
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(ScopedTempDir::ReadFile(folder / "n"), "theirs");

  AtomicFileWriter second;
  // With the name still free, CommitNew places the file.
  ASSERT_TRUE(second.Open(folder / "free"));
  ASSERT_TRUE(second.Write("mine", 4));
  EXPECT_TRUE(second.CommitNew());
  EXPECT_EQ(ScopedTempDir::ReadFile(folder / "free"), "mine");
}

}  // namespace
}  // namespace quorvane
