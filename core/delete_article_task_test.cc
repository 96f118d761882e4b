/*
 * Runs DeleteArticleTask against a diary whose setup holds entries A and B and four stored files
 * with reference counts, once unencrypted and once encrypted. Snapshot lists the entry guids and
 * file rows, so each test can compare the diary with its state before a failure or cancellation.
 * Most tests go through SQLDeleteArticle and read the queued result with PopAfterIdle. The
 * cancellation test calls Run directly with a core that reports a cancel from a chosen call on.
 */
#include "core/delete_article_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sql_write.h"
#include "core/task_result.h"
#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;

class DeleteArticleTaskTest : public testing::EntryDiaryTest {
 protected:
  void SetUp() override {
    testing::EntryDiaryTest::SetUp();
    // Nothing is inserted when the base fixture skipped the diary kind or already failed.
    if (IsSkipped() || HasFatalFailure()) return;
    // Entry A: two attachments and an image, and one embed its page lists.
    // Entry B shares the second attachment.
    ASSERT_TRUE(SQLExeStatement(
        core_, path_,
        {{"INSERT INTO logs(guid, date, image, attach) VALUES('A', '2024-05-01', "
          "'[{\"filename\":\"i.png\",\"guid\":\"img\"}]', "
          "'[{\"filename\":\"1.txt\",\"guid\":\"f1\"},{\"filename\":\"2.txt\",\"guid\":\"f2\"}]')",
          {}},
         {"INSERT INTO logs(guid, date, attach) VALUES('B', '2024-05-02', "
          "'[{\"filename\":\"2.txt\",\"guid\":\"f2\"}]')",
          {}},
         {"INSERT INTO files(guid, type, size, hash, referred, blob) VALUES"
          "('img', 't', 1, 'h1', 1, x'01'), ('f1', 't', 1, 'h2', 1, x'02'), "
          "('f2', 't', 1, 'h3', 2, x'03'), ('emb', 't', 1, 'h4', 1, x'04')",
          {}}},
        true));
  }

  std::vector<std::string> Snapshot() {
    std::vector<std::string> rows = Column("SELECT guid FROM logs ORDER BY guid");
    for (const std::string& row : FileRows()) rows.push_back(row);
    return rows;
  }

  DeleteArticleRequest Request(std::vector<DeleteEntry> entries) {
    DeleteArticleRequest request;
    request.path = path_;
    request.entries = std::move(entries);
    request.tag = u"tag-8";
    return request;
  }

  TaskResult Delete(std::vector<DeleteEntry> entries) {
    EXPECT_TRUE(core_.SQLDeleteArticle(Request(std::move(entries))));
    return PopAfterIdle();
  }
};

TEST_P(DeleteArticleTaskTest, ReleasesImagesAttachmentsAndEmbeds) {
  // A releases img 1→0, f1 1→0, f2 2→1 and emb 1→0, so three files are deleted and f2 stays with
  // count 1. Deleting B then takes f2 1→0 and leaves nothing.
  const TaskResult result = Delete({{"A", {"emb"}}});
  EXPECT_EQ(result.type, kTaskTypeDeleteArticle);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.filepath, path_);
  EXPECT_EQ(result.tag, u"tag-8");
  EXPECT_EQ(Snapshot(), (std::vector<std::string>{"'B'", "'f2|t|1|h3|1'"}));
  EXPECT_EQ(Delete({{"B", {}}}).error, 0);
  EXPECT_EQ(Snapshot(), std::vector<std::string>{});
}

TEST_P(DeleteArticleTaskTest, EveryReferenceCountsOnce) {
  // Two embeds of one file and an entry guid without a row.
  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"UPDATE files SET referred = 2 WHERE guid = 'emb'", {}}},
                              true));
  // emb starts at 2; the first two embeds take it to 0 and delete it, the third finds no row and
  // still succeeds. No logs row matches the guid, so both entries remain.
  EXPECT_EQ(Delete({{"no such entry", {"emb", "emb", "emb"}}}).error, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files WHERE guid = 'emb'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 2);
}

TEST_P(DeleteArticleTaskTest, ListsThatAreNotFileReferencesReleaseNothing) {
  ASSERT_TRUE(SQLExeStatement(
      core_, path_,
      {{"UPDATE logs SET image = 'not json', attach = '[{\"guid\":\"f1\"}]' WHERE guid = 'A'",
        {}}},
      true));
  // A non-JSON image list and an attach item without a filename release no files, but A's row is
  // still deleted.
  EXPECT_EQ(Delete({{"A", {}}}).error, 0);
  EXPECT_EQ(Snapshot(), (std::vector<std::string>{"'B'", "'emb|t|1|h4|1'", "'f1|t|1|h2|1'",
                                                  "'f2|t|1|h3|2'", "'img|t|1|h1|1'"}));
}

TEST_P(DeleteArticleTaskTest, AnEmptyListSucceedsAndAClosedDiaryGives2) {
  const std::vector<std::string> before = Snapshot();
  // An empty list commits with status 0. A path that is not open fails at the start of the
  // transaction with status 2, and no rows change.
  EXPECT_EQ(Delete({}).error, 0);
  DeleteArticleRequest closed = Request({{"A", {}}});
  closed.path = path_ + u".closed";
  ASSERT_TRUE(core_.SQLDeleteArticle(std::move(closed)));
  EXPECT_EQ(PopAfterIdle().error, 2);
  EXPECT_EQ(Snapshot(), before);
}

// A statement that fails while it runs rolls back the entries deleted
// before it as well.
TEST_P(DeleteArticleTaskTest, AFailureRollsBackEveryEntry) {
  ASSERT_TRUE(SQLExeStatement(core_, path_,
                              {{"CREATE TRIGGER keep_b BEFORE DELETE ON logs WHEN old.guid = 'B' "
                                "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                                {}}},
                              true));
  const std::vector<std::string> before = Snapshot();
  // The trigger aborts B's row deletion after A has been fully released, so the whole task rolls
  // back and reports 29.
  EXPECT_EQ(Delete({{"A", {"emb"}}, {"B", {}}}).error, 29);
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(DeleteArticleTaskTest, CancellingLeavesEverythingAsItWas) {
  const std::vector<std::string> before = Snapshot();
  // Stopped before and between the statements of the first entry, and
  // inside the last one (which must not be committed half-released).
  for (int stop_at : {3, 5, 9, 12, 14}) {
    SCOPED_TRACE(stop_at);
    DeleteArticleTask task(Request({{"A", {"emb"}}, {"B", {}}}));
    int asked = 0;
    testing::ForwardingCore stopper(core_, [&] { return ++asked >= stop_at; });
    task.Run(&stopper);
    // A cancellation reports 0 even after statements have run, since they are rolled back.
    EXPECT_EQ(task.status(), 0);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Every test runs once on an unencrypted diary and once on an encrypted one.
INSTANTIATE_TEST_SUITE_P(Diaries, DeleteArticleTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
