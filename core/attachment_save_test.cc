/*
 * Tests SQLSaveAttachToFile against a StoredFilesDiary, once plain and once encrypted. It covers
 * large sizes and sizes around the piece size copied byte for byte, rows sharing a guid joined in
 * row order, and rowids past 32 bits. It also covers failures that must leave neither a partial
 * file nor a changed destination. FolderNames lists a folder with temporary names included, so a
 * test can show nothing stray was left.
 */
#include "core/attachment_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_size_limit_for_test.h"
#include "common/md5.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace {

using testing::OpenSslMd5Hex;
using testing::PatternBytes;
using testing::StoredFilesDiary;

// Every name in the folder (temporary files included), sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory_iterator yields names in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

// Plain and encrypted diaries behave alike.
class AttachmentSaveTest : public ::testing::TestWithParam<std::u16string> {
 protected:
  void SetUp() override { ASSERT_TRUE(diary_.created()); }

  bool Save(const std::string& guid, const std::string& destination) {
    return SQLSaveAttachToFile(core_, diary_.path(), Utf8ToWide(guid), Utf8ToWide(destination));
  }

  ScopedTempDir folder_;
  AppCore core_;
  // Members are built in declaration order, so diary_ is made after folder_ and core_, which it
  // uses.
  StoredFilesDiary diary_{core_, folder_, GetParam()};
};

TEST_P(AttachmentSaveTest, MultiMegabyteAttachmentReachesANewFolderChainByteForByte) {
  // 3 MiB plus 12345 bytes spans many pieces and ends on a partial one. The three folders of the
  // destination do not exist yet and must be created.
  const std::string bytes = PatternBytes(3 * 1024 * 1024 + 12345);
  ASSERT_TRUE(diary_.StoreFile("{big}", "application/octet-stream", bytes));
  const std::string destination = folder_ / "out/deeper/still/big.bin";

  ASSERT_TRUE(Save("{big}", destination));
  const std::string saved = ScopedTempDir::ReadFile(destination);
  EXPECT_TRUE(saved == bytes);
  Md5 md5;
  const char* digest = md5.DigestFile(destination);
  ASSERT_NE(digest, nullptr);
  EXPECT_EQ(std::string(digest), OpenSslMd5Hex(bytes));
  // Only big.bin remains, which shows the temporary file was renamed into place.
  EXPECT_EQ(FolderNames(folder_ / "out/deeper/still"), std::vector<std::string>{"big.bin"});
}

TEST_P(AttachmentSaveTest, SizesAroundThePieceSizeAreCopiedWhole) {
  // Zero, and sizes just under, at and over 10000 and its multiples, so an empty copy and pieces
  // ending exactly on or one past a boundary are covered.
  for (std::size_t size : {0u, 1u, 9999u, 10000u, 10001u, 20000u, 25000u}) {
    SCOPED_TRACE(size);
    const std::string guid = "{size-" + std::to_string(size) + "}";
    const std::string bytes = PatternBytes(size, static_cast<unsigned>(size));
    ASSERT_TRUE(diary_.StoreFile(guid, "image/png", bytes));
    const std::string destination = folder_ / (guid + ".bin");
    ASSERT_TRUE(Save(guid, destination));
    EXPECT_TRUE(ScopedTempDir::ReadFile(destination) == bytes);
    // Even zero bytes yields a file, because a row was found and the empty output is committed.
    EXPECT_TRUE(std::filesystem::exists(destination));
  }
}

TEST_P(AttachmentSaveTest, RowsSharingAGuidFollowOneAnotherInRowOrder) {
  ASSERT_TRUE(diary_.StoreFile("{twice}", "text/plain", "first row;"));
  ASSERT_TRUE(diary_.StoreFile("{twice}", "text/plain", "second row"));
  const std::string destination = folder_ / "both.txt";
  ASSERT_TRUE(Save("{twice}", destination));
  // The two rows' blobs are joined in row order, with nothing between them.
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "first row;second row");
}

TEST_P(AttachmentSaveTest, RowIdsBeyondThirtyTwoBitsAreReached) {
  // A rowid of 5000000000 needs more than 32 bits.
  ASSERT_TRUE(diary_.Exec(
      "INSERT INTO files(rowid, guid, type, size, hash, referred, blob) "
      "VALUES(5000000000, '{far}', 'text/plain', 9, '', 1, CAST('far bytes' AS BLOB));"));
  const std::string destination = folder_ / "far.txt";
  ASSERT_TRUE(Save("{far}", destination));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "far bytes");
}

TEST_P(AttachmentSaveTest, AGuidWithoutARowFailsAndLeavesNoFile) {
  const std::string destination = folder_ / "missing.bin";
  EXPECT_FALSE(Save("{nobody}", destination));
  EXPECT_FALSE(std::filesystem::exists(destination));
  // An encrypted diary's log has a name of its own.
  std::vector<std::string> diary_only = {"diary.db", "diary.db-shm",
                                         GetParam().empty() ? "diary.db-wal" : "diary.db-cipherwal"};
  std::sort(diary_only.begin(), diary_only.end());
  // Only the diary's own files remain, with no temporary file beside them.
  EXPECT_EQ(FolderNames(folder_.path()), diary_only);
}

TEST_P(AttachmentSaveTest, AnExistingFileIsReplacedOnSuccessAndKeptOnFailure) {
  ASSERT_TRUE(diary_.StoreFile("{new}", "text/plain", "new content"));
  const std::string destination = folder_.WriteFile("target.txt", "old content, longer");

  // The failed save leaves the older, longer file untouched. The successful one then replaces it
  // whole rather than overwriting its start.
  EXPECT_FALSE(Save("{nobody}", destination));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "old content, longer");

  EXPECT_TRUE(Save("{new}", destination));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "new content");
}

TEST_P(AttachmentSaveTest, AFailedWriteFailsTheSaveAndLeavesNoPartialFile) {
  const std::string bytes = PatternBytes(200000);
  ASSERT_TRUE(diary_.StoreFile("{big}", "image/jpeg", bytes));
  const std::string out_folder = folder_ / "limited";
  ASSERT_TRUE(std::filesystem::create_directory(out_folder));
  const std::string destination = out_folder + "/big.jpg";
  const std::u16string password = GetParam();
  const std::string file = diary_.file();

  // The child opens the diary afresh: a connection is not carried across fork.
  const int result = RunWithFileSizeLimit(50000, [&] {
    AppCore child_core;
    // 2 marks a failed open, kept apart from the save's 1 or 0.
    if (!SQLOpen(child_core, Utf8ToWide(file), EncodeBase64W(password), false, 1000)) return 2;
    return SQLSaveAttachToFile(child_core, Utf8ToWide(file), u"{big}", Utf8ToWide(destination))
               ? 1
               : 0;
  });
  // The 50000-byte limit makes writing 200000 bytes fail inside the child, so the save returns
  // false and the folder is left empty.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(FolderNames(out_folder).empty());
}

TEST_P(AttachmentSaveTest, BadPathsAndClosedDiariesFail) {
  ASSERT_TRUE(diary_.StoreFile("{a}", "text/plain", "a"));
  EXPECT_FALSE(SQLSaveAttachToFile(core_, u"/no/such/diary.db", u"{a}",
                                   Utf8ToWide(folder_ / "x.txt")));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));
  // A folder as destination, and a folder that is a file on the way.
  EXPECT_FALSE(Save("{a}", folder_.path()));
  folder_.WriteFile("plain", "x");
  EXPECT_FALSE(Save("{a}", folder_ / "plain/inside.txt"));
  // The path differs only in letter case: another key of the map.
  EXPECT_FALSE(SQLSaveAttachToFile(core_, Utf8ToWide(folder_ / "DIARY.DB"), u"{a}",
                                   Utf8ToWide(folder_ / "y.txt")));
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, AttachmentSaveTest,
                         ::testing::Values(std::u16string(), std::u16string(u"pass word")),
                         [](const ::testing::TestParamInfo<std::u16string>& param_info) {
                           // The empty password stands for the plain diary.
                           return param_info.param.empty() ? "Plain" : "Encrypted";
                         });

}  // namespace
}  // namespace quorvane
