/*
 * Tests SQLWriteArticle on plain and encrypted diaries through the EntryDiaryTest fixture's core_,
 * path_ and row helpers. It covers entry rows inserted and updated, values bound by kind, and keys
 * outside logs refused. It also covers file counts raised, lowered and pruned, and failed writes
 * rolled back whole. Added and Removed build file items, and Snapshot renders the diary as text so
 * a failed write can be compared with the state before it.
 */
#include "core/article_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/diary_schema.h"
#include "core/sql_write.h"
#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::OpenSslMd5;

// Hash and size come from the given content, not from the file at path, so a test can describe
// bytes the path does not hold or a path that does not exist.
ArticleFileEntry Added(const std::string& guid, const std::string& path,
                       const std::string& content, std::u16string type = u"text/plain") {
  ArticleFileEntry item;
  item.guid = guid;
  item.filepath = path;
  item.hash = OpenSslMd5(content);
  const FileSizeHalves halves = SplitFileSize(static_cast<std::int64_t>(content.size()));
  item.lowSize = halves.low_size;
  item.highSize = halves.high_size;
  item.type = std::move(type);
  return item;
}

// Only the guid is set, since DropFileReference matches on guid alone.
ArticleFileEntry Removed(const std::string& guid) {
  ArticleFileEntry item;
  item.guid = guid;
  return item;
}

class ArticleWriterTest : public testing::EntryDiaryTest {
 protected:
  bool Write(const ValueTree& entry, const std::string& guid,
             const std::vector<ArticleFileEntry>& removed,
             const std::vector<ArticleFileEntry>& added) {
    return SQLWriteArticle(core_, path_, entry, guid, removed, added);
  }

  // The whole diary as text, to show that a failed write changed nothing.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> rows = Column(
        "SELECT date || '|' || guid || '|' || ifnull(text, '') FROM logs ORDER BY rowid");
    for (const std::string& row : FileRows()) rows.push_back(row);
    for (const std::string& row : Column("SELECT hex(blob) FROM files ORDER BY guid")) {
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_P(ArticleWriterTest, InsertsThenUpdatesTheEntryRow) {
  ASSERT_TRUE(Write({{"date", "2024-05-01 21:30:00"}, {"guid", "e1"}, {"text", "first"}}, "", {},
                    {}));
  // The update names only text and color, so date stays from the insert and the one row carries
  // both writes.
  ASSERT_TRUE(Write({{"text", "second"}, {"color", "red"}}, "e1", {}, {}));
  EXPECT_EQ(Column("SELECT guid || '|' || date || '|' || text || '|' || color FROM logs"),
            (std::vector<std::string>{"'e1|2024-05-01 21:30:00|second|red'"}));
  // An update of a guid without a row changes nothing and still succeeds.
  EXPECT_TRUE(Write({{"text", "third"}}, "nobody", {}, {}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 1);
}

TEST_P(ArticleWriterTest, ValuesAreBoundByTheirKind) {
  // Per the expectation, date lands as the text 20240501. svg, at 3000000000, is past 32 bits, so
  // it is bound as a double and kept as 3000000000.0. The array and the object bind nothing, so
  // image and property stay NULL.
  const ValueTree entry = {{"guid", "e1"},
                           {"date", 20240501},
                           {"image_count", true},
                           {"attach_count", 1.5},
                           {"text", nullptr},
                           {"image", ValueTree::array({1, 2})},
                           {"property", {{"a", 1}}},
                           {"svg", 3000000000LL}};
  ASSERT_TRUE(Write(entry, "", {}, {}));
  EXPECT_EQ(Column("SELECT typeof(date) || ':' || date || '|' || image_count || '|' || "
                   "attach_count || '|' || typeof(text) || '|' || typeof(image) || '|' || "
                   "typeof(property) || '|' || typeof(svg) || ':' || svg FROM logs"),
            (std::vector<std::string>{
                "'text:20240501|1|1.5|null|null|null|text:3000000000.0'"}));
}

TEST_P(ArticleWriterTest, KeysThatAreNotColumnsFailWithoutAnyChange) {
  const std::string content = "kept out";
  const std::string file = folder_.WriteFile("a.txt", content);
  for (const ValueTree& entry : {
           // This key carries SQL of its own. Like any key outside logs it is refused, and the
           // rollback also undoes the file that the earlier steps had already stored.
           ValueTree{{"guid", "e1"}, {"text) VALUES(1); DROP TABLE files; --", "x"}},
           ValueTree{{"guid", "e1"}, {"no_such_column", "x"}},
           ValueTree::object(),
           ValueTree("not an object"),
       }) {
    SCOPED_TRACE(entry.dump());
    EXPECT_FALSE(Write(entry, "", {}, {Added("f1", file, content)}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 0);
  }
}

TEST_P(ArticleWriterTest, StoresNewFilesAndCountsStoredOnes) {
  const std::string content = testing::RandomBytes(5000, 1);
  const std::string file = folder_.WriteFile("photo.jpg", content);
  // The same new file listed twice is stored once, counted twice.
  ASSERT_TRUE(Write({{"guid", "e1"}}, "", {},
                    {Added("f1", file, content, u"image/jpeg"),
                     Added("f1", file, content, u"image/jpeg")}));
  const std::string hash = OpenSslMd5(content);
  // Traced: AddFileReference finds no row for either item. The first item is stored with
  // CountSameContent 2, and the second then finds that row and skips storing.
  EXPECT_EQ(FileRows(), (std::vector<std::string>{"'f1|image/jpeg|5000|" + hash + "|2'"}));
  EXPECT_EQ(Blob("f1"), content);

  // A stored content costs one count and no copy, whatever path and guid
  // the page gives (here a path that does not even exist).
  ASSERT_TRUE(Write({{"guid", "e2"}}, "", {}, {Added("other", folder_ / "gone.jpg", content)}));
  // The add raises the count from 2 to 3 and FindStoredFile finds the row, so the missing path is
  // never opened.
  EXPECT_EQ(FileRows(), (std::vector<std::string>{"'f1|image/jpeg|5000|" + hash + "|3'"}));

  // Dropping and adding the same file keeps its row and its count.
  ASSERT_TRUE(Write({{"text", "t"}}, "e2", {Removed("f1")}, {Added("f1", file, content)}));
  // The drop lowers 3 to 2 and the add raises it back to 3 before pruning runs, so the row
  // survives.
  EXPECT_EQ(FileRows(), (std::vector<std::string>{"'f1|image/jpeg|5000|" + hash + "|3'"}));

  // Dropping every reference deletes the row in the same write.
  ASSERT_TRUE(Write({{"text", "t"}}, "e1", {Removed("f1"), Removed("f1"), Removed("f1")}, {}));
  // Three drops take the count from 3 to 0, and DeleteUnreferencedFiles removes the row in the
  // same transaction.
  EXPECT_EQ(FileRows(), std::vector<std::string>{});
}

TEST_P(ArticleWriterTest, AFileThatCannotBeStoredRollsEverythingBack) {
  const std::string content = "0123456789";
  const std::string file = folder_.WriteFile("a.txt", content);
  ASSERT_TRUE(Write({{"guid", "e1"}, {"text", "before"}}, "", {},
                    {Added("f1", file, content)}));
  const std::vector<std::string> before = Snapshot();

  // Each of the four items has a hash no row holds, so storing it from its path is tried and
  // fails. lowSize 4 and 11 differ from the 10 bytes in the file, and the last two paths name a
  // missing file and a folder.
  ArticleFileEntry longer_than_stated = Added("f2", file, content);
  longer_than_stated.lowSize = 4;
  longer_than_stated.hash = "other";
  ArticleFileEntry shorter_than_stated = Added("f2", file, content);
  shorter_than_stated.lowSize = 11;
  shorter_than_stated.hash = "other";
  ArticleFileEntry missing = Added("f2", folder_ / "missing.txt", "other content");
  ArticleFileEntry folder = Added("f2", folder_.path(), "other content");
  for (const ArticleFileEntry& added :
       {longer_than_stated, shorter_than_stated, missing, folder}) {
    SCOPED_TRACE(added.filepath + " " + std::to_string(added.lowSize));
    // Each write first drops f1 to 0, so the row is pruned, and the entry text changes. An equal
    // snapshot therefore shows that the rollback restored both.
    EXPECT_FALSE(Write({{"text", "after"}}, "e1", {Removed("f1")}, {added}));
    EXPECT_EQ(Snapshot(), before);
  }
}

class ArticleWriterUniqueGuidTest : public ArticleWriterTest {
 protected:
  // A unique index on files(guid) makes storing a second row under an already stored guid fail
  // while the insert runs.
  std::vector<std::string> ExtraSchema() override {
    return {"CREATE UNIQUE INDEX files_guid ON files(guid)"};
  }
};

// An insert that fails while it runs leaves the last rowid pointing at an
// older row: its blob must not be overwritten.
TEST_P(ArticleWriterUniqueGuidTest, AFailedInsertNeverWritesAnotherRowsBlob) {
  const std::string first = "first content";
  const std::string second = "other content";
  ASSERT_TRUE(Write({{"guid", "e1"}}, "", {},
                    {Added("same", folder_.WriteFile("1.txt", first), first)}));
  // The second content differs, so no row matches it and an insert under the guid same is tried
  // and refused. The rollback also removes e2's row, leaving one entry.
  EXPECT_FALSE(Write({{"guid", "e2"}}, "", {},
                     {Added("same", folder_.WriteFile("2.txt", second), second)}));
  EXPECT_EQ(Blob("same"), first);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 1);
}

TEST_P(ArticleWriterTest, SizesAreSixtyFourBitValues) {
  // A row standing for a 3000000000-byte file (the blob itself is small).
  ASSERT_TRUE(SQLExeStatement(core_, path_,
                              {{"INSERT INTO files VALUES('big', 't', 3000000000, 'h', 1, x'00')",
                                {}}},
                              true));
  ArticleFileEntry big;
  big.guid = "big";
  big.hash = "h";
  // The halves join to 1 × 4294967296 − 1294967296 = 3000000000, the stored row's size. The row is
  // counted, and the absent path is never read.
  big.lowSize = -1294967296;
  big.highSize = 1;
  big.filepath = folder_ / "not there";
  ASSERT_TRUE(Write({{"guid", "e1"}}, "", {}, {big}));
  // referred rises from 1 to 2.
  EXPECT_EQ(Column("SELECT referred FROM files"), (std::vector<std::string>{"2"}));
}

TEST_P(ArticleWriterTest, GuidsWithQuotesAndJapaneseNamesAreBoundAsTheyAre) {
  const std::string content = "日記の添付";
  const std::string file = folder_.WriteFile("日記 \"添付\".txt", content);
  const std::string guid = "it's \"quoted\" \\ guid";
  // The guid's quote, double quotes and backslash pass through every statement as a bound value.
  ASSERT_TRUE(Write({{"guid", guid}, {"text", "x"}}, "", {}, {Added(guid, file, content)}));
  EXPECT_EQ(Blob("it''s \"quoted\" \\ guid"), content);
  // Dropping the only reference takes the count to 0, and the row is pruned in the same write as
  // the entry update.
  ASSERT_TRUE(Write({{"text", "y"}}, guid, {Removed(guid)}, {}));
  EXPECT_EQ(Column("SELECT text FROM logs"), (std::vector<std::string>{"'y'"}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
}

TEST_P(ArticleWriterTest, ClosedDiaryIsFalse) {
  // path_ + u"x" names no open diary, so the transaction cannot begin.
  EXPECT_FALSE(SQLWriteArticle(core_, path_ + u"x", {{"guid", "e"}}, "", {}, {}));
}

// Every test runs once on a plain and once on an encrypted diary, named by DiaryKindName.
INSTANTIATE_TEST_SUITE_P(Diaries, ArticleWriterTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);
INSTANTIATE_TEST_SUITE_P(Diaries, ArticleWriterUniqueGuidTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
