/*
 * Tests the save functions on real files in a fresh temporary folder for each test: the UTF-8 mark
 * and the cut at NUL, parent folder creation, a 255-byte name, links and permissions, a folder as
 * the target, and failing writes. Failures are forced by running a save under a file size limit of
 * 1000 bytes, so a write past that size fails half-way. The tests then check that the old content
 * stays and, by listing the folder, that no backup or temporary file is left behind.
 */
#include "common/safe_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_size_limit_for_test.h"
#include "common/file_system.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

using namespace std::literals;

// Bytes allowed per file under RunWithFileSizeLimit: 3000 'x' plus the three-byte mark, or 5000
// bytes, go past it, while "short" does not.
constexpr rlim_t kLimit = 1000;

class SafeSaveTest : public ::testing::Test {
 protected:
  // Names in the folder, so that a stray backup or temporary file shows.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted, so ElementsAre compares in a fixed order whatever order the directory iteration
    // gives.
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedTempDir dir_;
};

TEST_F(SafeSaveTest, WritesMarkAndTextUpToNul) {
  const std::string path = dir_ / "doc.txt";
  // An empty text still writes the three mark bytes.
  EXPECT_EQ(SaveTextWithBackup(path, u"", false), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBF");
  // The s suffix keeps the embedded NUL in the u16string, so "tail" reaches the save and only the
  // save's cut at NUL drops it.
  EXPECT_EQ(SaveTextWithBackup(path, u"日記\0tail"s, true), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBF日記");
  EXPECT_EQ(SaveTextWithBackup(path, u"second", false), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBFsecond");
  EXPECT_THAT(Names(dir_.path()), ::testing::ElementsAre("doc.txt"));
}

// A regular file named "file" stands where a folder must be made, so creating "file/sub" fails and
// both the text and the byte save report 82.
TEST_F(SafeSaveTest, CreatesParentFoldersOrReports82) {
  EXPECT_EQ(SaveTextWithBackup(dir_ / "a/b/c.txt", u"x", true), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(dir_ / "a/b/c.txt"), "\xEF\xBB\xBFx");
  dir_.WriteFile("file", "");
  EXPECT_EQ(SaveTextWithBackup(dir_ / "file/sub/c.txt", u"x", false), kErrorCannotMake);
  EXPECT_EQ(SaveBytesWithBackup(dir_ / "file/sub/c.bin", {1}), kErrorCannotMake);
  EXPECT_EQ(SaveBytesWithBackup(dir_ / "d/e/f.bin", {1, 2}), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(dir_ / "d/e/f.bin"), "\x01\x02");
}

// A name of 255 bytes, the usual limit for one path component on Linux file systems, must still
// save through both the text and the byte path.
TEST_F(SafeSaveTest, LongestFileNameStillSaves) {
  const std::string path = dir_ / std::string(255, 'n');
  EXPECT_EQ(SaveTextWithBackup(path, u"x", false), kErrorSuccess);
  EXPECT_EQ(SaveBytesWithBackup(path, {1}), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\x01");
}

// Saving without backup through link.txt changes the file the link points to: the link stays a
// link, and the target gets the new text and keeps its 0600 mode.
TEST_F(SafeSaveTest, ReplacingKeepsPermissionsAndWritesThroughLinks) {
  const std::string path = dir_.WriteFile("private.txt", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(path.c_str(), (dir_ / "link.txt").c_str()), 0);
  EXPECT_EQ(SaveTextWithBackup(dir_ / "link.txt", u"new", false), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBFnew");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.txt"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A folder at the target path gives kErrorAccessDenied on every path and leaves the folder, and
// nothing else, in place.
TEST_F(SafeSaveTest, FolderAsTargetFailsWithoutHarm) {
  ASSERT_TRUE(CreateDirectoryLongPath(dir_ / "folder"));
  EXPECT_EQ(SaveTextWithBackup(dir_ / "folder", u"x", false), kErrorAccessDenied);
  EXPECT_EQ(SaveTextWithBackup(dir_ / "folder", u"x", true), kErrorAccessDenied);
  EXPECT_EQ(SaveBytesWithBackup(dir_ / "folder", {1}), kErrorAccessDenied);
  EXPECT_TRUE(PathIsDirectoryLongPath(dir_ / "folder"));
  EXPECT_THAT(Names(dir_.path()), ::testing::ElementsAre("folder"));
}

// A write that fails half-way leaves the old content, whichever path the
// save takes, and no backup or temporary file behind.
TEST_F(SafeSaveTest, FailedWriteKeepsTheOldFile) {
  const std::string old_content = "\xEF\xBB\xBFold diary text";
  const std::u16string long_text(3000, u'x');
  for (bool use_backup : {false, true}) {
    // Rewritten on each pass, so the backup pass starts from the same old content.
    const std::string path = dir_.WriteFile("diary.txt", old_content);
    // 3000 'x' become 3000 UTF-8 bytes plus 3 for the mark, past the 1000-byte limit, so the save
    // fails with 29 with and without backup.
    EXPECT_EQ(RunWithFileSizeLimit(kLimit,
                                   [&] { return int(SaveTextWithBackup(path, long_text, use_backup)); }),
              int(kErrorWriteFault))
        << use_backup;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), old_content) << use_backup;
    // Only diary.txt stays: no .backup copy or other file from the failed save.
    EXPECT_THAT(Names(dir_.path()), ::testing::ElementsAre("diary.txt")) << use_backup;
  }
  // Below the limit the same save goes through.
  const std::string path = dir_ / "diary.txt";
  // Five letters plus the mark is 8 bytes, well under 1000, so the backup path runs to the end and
  // returns 0.
  EXPECT_EQ(RunWithFileSizeLimit(kLimit, [&] { return int(SaveTextWithBackup(path, u"short", true)); }),
            0);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBFshort");
}

TEST_F(SafeSaveTest, FailedByteSaveKeepsTheOldFile) {
  const std::string path = dir_.WriteFile("image.png", "old image");
  // Five times the limit.
  const std::vector<std::uint8_t> big(5000, 0xAB);
  EXPECT_EQ(RunWithFileSizeLimit(kLimit, [&] { return int(SaveBytesWithBackup(path, big)); }),
            int(kErrorWriteFault));
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "old image");
  EXPECT_THAT(Names(dir_.path()), ::testing::ElementsAre("image.png"));
}

TEST_F(SafeSaveTest, Base64Image) {
  const std::string path = dir_.WriteFile("pic.png", "old");
  // '*' is not in the base64 alphabet, so decoding fails and the file keeps "old".
  EXPECT_EQ(SaveBase64Image(path, "not*base64"), kErrorWriteFault);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "old");
  EXPECT_EQ(SaveBase64Image(path, "AAEC/w=="), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\x00\x01\x02\xFF"sv);
  // Empty base64 decodes to no bytes, and the byte save still creates new/dir and an empty file.
  EXPECT_EQ(SaveBase64Image(dir_ / "new/dir/p.png", ""), kErrorSuccess);
  EXPECT_EQ(ScopedTempDir::ReadFile(dir_ / "new/dir/p.png"), "");
}

}  // namespace
}  // namespace quorvane
