/*
 * Tests both insert paths on a plain and an encrypted diary. They cover the piece sizes reported
 * to the observer, stopping through the observer, empty content, a missing source, the import
 * table and a rejected table name. PieceLog records the size of each piece and can answer false
 * after a set count. The fixture helpers read back rows, blobs and counts to compare with what was
 * written.
 */
#include "core/file_blob_insert.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <span>
#include <string>
#include <vector>

#include "core/diary_schema.h"
#include "core/sql_statement.h"
#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;

// Records every piece size. With stop_after n it answers false on the nth piece, so writing ends
// after n pieces; 0 never stops.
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

  // Uppercase hex matches the form SQLite's hex() returns, so the whole blob can be compared
  // inside a query.
  static std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
    return hex;
  }

  // Views the string's bytes without copying, for the memory insert.
  std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

TEST_P(FileBlobInsertTest, WritesInPiecesOf1024Bytes) {
  const std::string content = testing::RandomBytes(2048, 11);
  PieceLog from_memory;
  ASSERT_EQ(InsertFileBlobFromMemory(db(), "m", Bytes(content), u"t", 1, &from_memory), SQLITE_OK);
  // From memory the last piece may be empty; from a file nothing is left over.
  EXPECT_EQ(from_memory.pieces, (std::vector<std::int64_t>{1024, 1024, 0}));
  PieceLog from_file;
  ASSERT_EQ(InsertFileBlobFromFile(db(), "f", u"t", 2048, "h", 1,
                                   folder_.WriteFile("a.bin", content), &from_file),
            SQLITE_OK);
  EXPECT_EQ(from_file.pieces, (std::vector<std::int64_t>{1024, 1024}));
  EXPECT_EQ(Blob("m"), content);
  EXPECT_EQ(Blob("f"), content);
  // The file path stores the hash it was given, while the memory path stores the MD5 it computed,
  // checked against another MD5 implementation.
  EXPECT_EQ(FileRows(),
            (std::vector<std::string>{"'f|t|2048|h|1'",
                                      "'m|t|2048|" + testing::OpenSslMd5(content) + "|1'"}));
}

TEST_P(FileBlobInsertTest, AnObserverThatSaysStopEndsTheCopyWithoutError) {
  const std::string content = testing::RandomBytes(5000, 12);
  PieceLog stop(2);
  EXPECT_EQ(InsertFileBlobFromFile(db(), "f", u"t", 5000, "h", 1,
                                   folder_.WriteFile("a.bin", content), &stop),
            SQLITE_OK);
  // 5000 bytes would take five pieces, but stop(2) answers false on the second, so only two pieces
  // are written and the result is still SQLITE_OK.
  EXPECT_EQ(stop.pieces, (std::vector<std::int64_t>{1024, 1024}));
}

TEST_P(FileBlobInsertTest, EmptyContentAndMissingSources) {
  PieceLog empty;
  EXPECT_EQ(InsertFileBlobFromMemory(db(), "e", {}, u"t", 1, &empty), SQLITE_OK);
  // Even empty content produces one zero-length piece from the memory path.
  EXPECT_EQ(empty.pieces, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(InsertFileBlobFromFile(db(), "x", u"t", 1, "h", 1, folder_ / "none", nullptr),
            kBlobSourceNotOpened);
  // The source fails to open before any insert, so no row with guid 'x' exists.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files WHERE guid = 'x'"), 0);
}

TEST_P(FileBlobInsertTest, TheImportTableTakesTheRowAndItsBlob) {
  // This fixture's diary gets import_files only from this statement.
  ASSERT_TRUE(ExecSql(db(),
                      "CREATE TABLE import_files(guid TEXT, type TEXT, size INTEGER, hash TEXT, "
                      "referred INTEGER, blob BLOB);"));
  const std::string content = testing::RandomBytes(3000, 13);
  const std::string source = folder_.WriteFile("b.bin", content);
  // The type is stored as given: a UTF-8 extension stays UTF-8.
  ASSERT_EQ(InsertFileBlobFromFile(db(), diary::kImportFilesTable, "i", "j\xc3\xa9", 3000, "h", 2,
                                   source, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
  // hex(type) shows the stored type bytes are exactly the three bytes passed, and length(blob)
  // matches the declared 3000.
  EXPECT_EQ(Column("SELECT guid || '|' || hex(type) || '|' || size || '|' || referred || '|' || "
                   "length(blob) FROM import_files"),
            (std::vector<std::string>{"'i|6AC3A9|3000|2|3000'"}));
  EXPECT_EQ(Column("SELECT same FROM (SELECT hex(blob) = '" + Hex(content) +
                   "' AS same FROM import_files)"),
            (std::vector<std::string>{"1"}));
  // 'logs' is neither file table, so the call returns SQLITE_MISUSE and the count below shows
  // nothing was inserted.
  EXPECT_EQ(InsertFileBlobFromFile(db(), "logs", "x", "t", 3000, "h", 1, source, nullptr),
            SQLITE_MISUSE);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 0);
}

INSTANTIATE_TEST_SUITE_P(Diaries, FileBlobInsertTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
