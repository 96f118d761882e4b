#include "core/file_blob_insert.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <span>
#include <string>
#include <vector>

#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;

class PieceLog : public BlobWriteObserver {
 public:
  explicit PieceLog(std::size_t stop_after = 0) : stop_after_(stop_after) {}
  bool OnPieceWritten(std::int64_t bytes) override {
    pieces.push_back(bytes);
    return stop_after_ == 0 || pieces.size() < stop_after_;
  }
  std::vector<std::int64_t> pieces;

 private:
  std::size_t stop_after_;
};

class FileBlobInsertTest : public testing::EntryDiaryTest {
 protected:
  sqlite3* db() { return core_.GetDatabase(path_); }

  std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

TEST_P(FileBlobInsertTest, WritesInPiecesOf1024Bytes) {
  const std::string content = testing::RandomBytes(2048, 11);
  PieceLog from_memory;
  ASSERT_EQ(InsertFileBlobFromMemory(db(), "m", Bytes(content), u"t", 1, &from_memory),
            SQLITE_OK);
  // From memory the last piece may be empty; from a file nothing is left over.
  EXPECT_EQ(from_memory.pieces, (std::vector<std::int64_t>{1024, 1024, 0}));
  PieceLog from_file;
  ASSERT_EQ(InsertFileBlobFromFile(db(), "f", u"t", 2048, "h", 1,
                                   folder_.WriteFile("a.bin", content), &from_file),
            SQLITE_OK);
  EXPECT_EQ(from_file.pieces, (std::vector<std::int64_t>{1024, 1024}));
  EXPECT_EQ(Blob("m"), content);
  EXPECT_EQ(Blob("f"), content);
  EXPECT_EQ(FileRows(), (std::vector<std::string>{"'f|t|2048|h|1'",
                                                  "'m|t|2048|" + testing::OpenSslMd5(content) +
                                                      "|1'"}));
}

TEST_P(FileBlobInsertTest, AnObserverThatSaysStopEndsTheCopyWithoutError) {
  const std::string content = testing::RandomBytes(5000, 12);
  PieceLog stop(2);
  EXPECT_EQ(InsertFileBlobFromFile(db(), "f", u"t", 5000, "h", 1,
                                   folder_.WriteFile("a.bin", content), &stop),
            SQLITE_OK);
  EXPECT_EQ(stop.pieces, (std::vector<std::int64_t>{1024, 1024}));
}

TEST_P(FileBlobInsertTest, EmptyContentAndMissingSources) {
  PieceLog empty;
  EXPECT_EQ(InsertFileBlobFromMemory(db(), "e", {}, u"t", 1, &empty), SQLITE_OK);
  EXPECT_EQ(empty.pieces, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(InsertFileBlobFromFile(db(), "x", u"t", 1, "h", 1, folder_ / "none", nullptr),
            kBlobSourceNotOpened);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files WHERE guid = 'x'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Diaries, FileBlobInsertTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
