// A copy onto an existing file that fails half-way (a file-size limit stands
// in for a full disk) keeps the old file whole and leaves no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/file_size_limit_for_test.h"
#include "common/file_system.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

// Counts only the entries directly in the folder, so a temporary file left beside the target shows
// up as one extra entry.
std::size_t EntryCount(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(CopyReplaceTest, FailedCopyKeepsTheOldTarget) {
  ScopedTempDir dir;
  const std::string source = dir.WriteFile("big.bin", std::string(256 * 1024, 'n'));
  const std::string target = dir.WriteFile("target.bin", "the old content");
  // The 256 KiB source cannot fit under the 64 KiB limit, so the copy fails after writing part of
  // it. The lambda returns the error code, or 0 on success.
  const int code = RunWithFileSizeLimit(64 * 1024, [&] {
    if (CopyFileLongPath(source, target, false)) return 0;
    return static_cast<int>(GetLastError());
  });
  EXPECT_NE(code, 0);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "the old content");
  // Two entries means only the source and the target remain.
  EXPECT_EQ(EntryCount(dir.path()), 2u);  // no temporary left behind
}

TEST(CopyReplaceTest, ReplacingCopyTakesTheSourcesContentModeAndTimes) {
  ScopedTempDir dir;
  const std::string source = dir.WriteFile("source", "new content");
  const std::string target = dir.WriteFile("target", "old");
  ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  // Access time first, then modification time; below, only the whole seconds of the modification
  // time are checked.
  const struct timespec times[2] = {{1600000000, 0}, {1650000000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  ASSERT_TRUE(CopyFileLongPath(source, target, false));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "new content");
  // Only the permission bits are compared, because st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1650000000);
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

TEST(CopyReplaceTest, FailedCopyToANewFileLeavesNothing) {
  ScopedTempDir dir;
  const std::string source = dir.WriteFile("big.bin", std::string(256 * 1024, 'n'));
  const std::string target = dir / "new.bin";
  const int code = RunWithFileSizeLimit(
      64 * 1024, [&] { return CopyFileLongPath(source, target, true) ? 0 : 1; });
  // With no earlier target, a failed copy must not leave a partial new file behind.
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace quorvane
