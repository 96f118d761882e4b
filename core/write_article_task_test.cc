/*
 * Tests the background entry writer against a plain and an encrypted diary, driving it through the
 * core's task queue or, for cancellation, by running a task object directly. The fixture builds
 * requests for one entry, launches them, waits for the worker to go idle and pops the single
 * result. It then checks the stored logs and files rows, blob contents, reference counts and
 * progress. Snapshot captures the whole diary as strings, so tests that expect a failure or a
 * cancellation to roll back compare a copy taken before with one taken after.
 */
#include "core/write_article_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/base64.h"
#include "core/diary_schema.h"
#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::OpenSslMd5;
using testing::RandomBytes;

// Builds a file item that the writer reads from disk by path, with no hash or base64 set; the size
// is split into its two halves the way the request carries it, and the type defaults to
// octet-stream unless a test overrides it.
ArticleFileEntry FileItem(const std::string& guid, const std::string& path,
                          std::int64_t size, std::string filename = {}) {
  ArticleFileEntry item;
  item.guid = guid;
  item.filepath = path;
  item.filename = std::move(filename);
  const FileSizeHalves halves = SplitFileSize(size);
  item.lowSize = halves.low_size;
  item.highSize = halves.high_size;
  item.type = u"application/octet-stream";
  return item;
}

// Builds a file item that carries its content inline as base64 together with its MD5 hash and no
// path, so the writer decodes it instead of reading a file; its stored type is image/png.
ArticleFileEntry Base64Item(const std::string& guid, const std::string& content) {
  ArticleFileEntry item = FileItem(guid, "", static_cast<std::int64_t>(content.size()));
  item.hash = OpenSslMd5(content);
  Base64Encode({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()},
               item.base64);
  item.type = u"image/png";
  return item;
}

// data-embed-file-guid="filepath=<path>, filesize=<low, high>"
std::string Placeholder(const std::string& path, std::int64_t size) {
  // The writer rewrites such an attribute to the guid only when both the path and the size halves
  // match an embedded file item; the equal-files test relies on a size of 3001 leaving one
  // placeholder untouched.
  const FileSizeHalves halves = SplitFileSize(size);
  return "data-embed-file-guid=\"filepath=<" + path + ">, filesize=<" +
         std::to_string(halves.low_size) + ", " + std::to_string(halves.high_size) + ">\"";
}

class WriteArticleTaskTest : public testing::EntryDiaryTest {
 protected:
  // Every request targets the fixture's open diary and carries the same tag, which the tests
  // expect to come back unchanged in the result, including on failure.
  WriteArticleRequest Request(ValueTree entry, std::string guid = {}) {
    WriteArticleRequest request;
    request.path = path_;
    request.entry = std::make_shared<const ValueTree>(std::move(entry));
    request.guid = std::move(guid);
    request.tag = u"tag-1";
    return request;
  }

  // Launches the write and pops its result.
  TaskResult Write(WriteArticleRequest request) {
    EXPECT_TRUE(core_.BeginWriteArticle(std::move(request)));
    return PopAfterIdle();
  }

  // One string per logs row in insertion order, then every file row, then each blob as hex ordered
  // by guid, so any change to entries, reference counts or stored bytes makes two snapshots
  // differ.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> rows =
        Column("SELECT guid || '|' || ifnull(html, '') || '|' || ifnull(attach, 'NULL') || '|' || "
               "ifnull(attach_count, 'NULL') FROM logs ORDER BY rowid");
    for (const std::string& row : FileRows()) rows.push_back(row);
    for (const std::string& row : Column("SELECT hex(blob) FROM files ORDER BY guid")) {
      rows.push_back(row);
    }
    return rows;
  }

  // Loads one day through the load task and returns its JSON, or a null tree when the result
  // carries none.
  ValueTree LoadDay(std::int32_t year, std::int32_t month, std::int32_t day) {
    LoadLogRequest request;
    request.year = year;
    request.month = month;
    request.day = day;
    request.path = path_;
    EXPECT_TRUE(core_.BeginLoadLog(std::move(request)));
    const TaskResult result = PopAfterIdle();
    EXPECT_EQ(result.type, kTaskTypeLoadLog);
    if (!result.hasJson || result.json == nullptr) return nullptr;
    return *result.json;
  }

  // Deletes entries through the delete task and requires status 0, so later reference-count checks
  // see a completed delete.
  void Delete(std::vector<DeleteEntry> entries) {
    DeleteArticleRequest request;
    request.path = path_;
    request.entries = std::move(entries);
    ASSERT_TRUE(core_.SQLDeleteArticle(std::move(request)));
    const TaskResult result = PopAfterIdle();
    EXPECT_EQ(result.type, kTaskTypeDeleteArticle);
    EXPECT_EQ(result.error, 0);
  }
};

// The expected progress of 16548 is the sum of the four contents, 3000 + 2048 + 10000 + 1500, and
// it is read after the worker is idle but before the result is popped.
TEST_P(WriteArticleTaskTest, WritesImagesAnAttachmentAndAnEmbedAndLoadsThemBack) {
  const std::string image1 = RandomBytes(3000, 1);
  const std::string image2 = RandomBytes(2048, 2);
  const std::string attachment = RandomBytes(10000, 3);
  const std::string embed = RandomBytes(1500, 4);
  const std::string image2_path = folder_.WriteFile("image2.png", image2);
  const std::string attachment_path = folder_.WriteFile("報告書.pdf", attachment);
  const std::string embed_path = folder_.WriteFile("embedded.bin", embed);

  // The second image comes from a path with its hash given, while the first comes inline as
  // base64, so both input forms are exercised in one write.
  ArticleFileEntry image_from_path = FileItem("img2", image2_path, 2048);
  image_from_path.hash = OpenSslMd5(image2);
  const std::string html = "<p>day</p><div " + Placeholder(embed_path, 1500) + "></div>";
  WriteArticleRequest request = Request({{"date", "2024-05-01 21:30:00"},
                                         {"guid", "E1"},
                                         {"html", html},
                                         {"text", "day"},
                                         {"image",
                                          R"([{"filename":"a.png","guid":"img1"},)"
                                          R"({"filename":"b.png","guid":"img2"}])"},
                                         {"image_count", 2},
                                         {"attach", nullptr},
                                         {"attach_count", 0}});
  // The stored type of each image follows the item it came from, which is why img1 is image/png
  // and img2 is octet-stream in the rows checked below.
  request.further_files = {Base64Item("img1", image1), image_from_path};
  request.attachments = {FileItem("att1", attachment_path, 10000, "報告書.pdf")};
  request.embedded_files = {FileItem("emb1", embed_path, 1500)};

  ASSERT_TRUE(core_.BeginWriteArticle(std::move(request)));
  WaitIdle();
  EXPECT_TRUE(core_.IsWriteArticleComplete());
  // Every byte went into a blob, in pieces.
  EXPECT_EQ(core_.GetWriteArticleProgress(), MakeTaskProgress(16548, 16548));
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.type, kTaskTypeWriteArticle);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.filepath, path_);
  EXPECT_EQ(result.tag, u"tag-1");
  // Once the result has been popped, the core no longer reports progress for a write.
  EXPECT_EQ(core_.GetWriteArticleProgress(), kNoTaskProgress);

  EXPECT_EQ(FileRows(), (std::vector<std::string>{
                            "'att1|application/octet-stream|10000|" + OpenSslMd5(attachment) + "|1'",
                            "'emb1|application/octet-stream|1500|" + OpenSslMd5(embed) + "|1'",
                            "'img1|image/png|3000|" + OpenSslMd5(image1) + "|1'",
                            "'img2|application/octet-stream|2048|" + OpenSslMd5(image2) + "|1'",
                        }));
  EXPECT_EQ(Blob("img1"), image1);
  EXPECT_EQ(Blob("img2"), image2);
  EXPECT_EQ(Blob("att1"), attachment);
  EXPECT_EQ(Blob("emb1"), embed);
  // The attachment list is rebuilt from the attachment items with their filenames, and the embed
  // placeholder has become a reference to its guid emb1.
  EXPECT_EQ(Column("SELECT attach || '|' || attach_count || '|' || html FROM logs"),
            (std::vector<std::string>{
                R"('[{"filename":"報告書.pdf","guid":"att1"}]|1|<p>day</p><div )"
                R"(data-embed-file-guid="emb1"></div>')"}));

  // Loading the day maps the stored columns back to the page's names, such as html to text and
  // filename to file.
  const ValueTree day = LoadDay(2024, 5, 1);
  ASSERT_TRUE(day.is_array());
  ASSERT_EQ(day.size(), 1u);
  const ValueTree& entry = day[0];
  EXPECT_EQ(entry["guid"], "E1");
  EXPECT_EQ(entry["date"], "2024-05-01 21:30:00");
  EXPECT_EQ(entry["text"], R"(<p>day</p><div data-embed-file-guid="emb1"></div>)");
  EXPECT_EQ(entry["_plainText"], "day");
  EXPECT_EQ(entry["category"], ValueTree::array());
  EXPECT_EQ(entry["images"], ValueTree::parse(R"([{"file":"a.png","guid":"img1"},
                                                  {"file":"b.png","guid":"img2"}])"));
  EXPECT_EQ(entry["attach"], ValueTree::parse(R"([{"file":"報告書.pdf","guid":"att1"}])"));
}

// The second write finds the content already stored by hash, so it adds no file row, raises the
// referred count of file-a to 2 and lists file-a under its own filename in entry B; the blob
// survives until both entries are deleted.
TEST_P(WriteArticleTaskTest, ASharedFileLivesUntilItsLastEntryIsDeleted) {
  const std::string content = RandomBytes(4096, 5);
  const std::string first = folder_.WriteFile("first.bin", content);
  const std::string copy = folder_.WriteFile("copy.bin", content);
  WriteArticleRequest a = Request({{"date", "2024-05-01 08:00:00"}, {"guid", "A"}, {"attach", ""}});
  a.attachments = {FileItem("file-a", first, 4096, "first.bin")};
  ASSERT_EQ(Write(std::move(a)).error, 0);
  // The same content under another path and page guid reuses the stored copy.
  WriteArticleRequest b = Request({{"date", "2024-05-02 08:00:00"}, {"guid", "B"}, {"attach", ""}});
  b.attachments = {FileItem("file-b", copy, 4096, "copy.bin")};
  ASSERT_EQ(Write(std::move(b)).error, 0);
  EXPECT_EQ(Column("SELECT guid || '|' || referred FROM files"),
            (std::vector<std::string>{"'file-a|2'"}));
  EXPECT_EQ(Column("SELECT attach FROM logs WHERE guid = 'B'"),
            (std::vector<std::string>{R"('[{"filename":"copy.bin","guid":"file-a"}]')"}));

  Delete({{"A", {}}});
  EXPECT_EQ(Column("SELECT guid || '|' || referred FROM files"),
            (std::vector<std::string>{"'file-a|1'"}));
  EXPECT_EQ(Blob("file-a"), content);
  Delete({{"B", {}}});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 0);
}

// All three paths hold equal content, so the first item's guid g1 is used for every one of them
// and its referred count becomes 3: two attachments and one embed.
TEST_P(WriteArticleTaskTest, EqualFilesOfOneWriteShareOneGuid) {
  const std::string content = RandomBytes(3000, 6);
  const std::string one = folder_.WriteFile("one.bin", content);
  const std::string two = folder_.WriteFile("two.bin", content);
  const std::string three = folder_.WriteFile("three.bin", content);
  const std::string html = "<div " + Placeholder(three, 3000) + "></div><div " +
                           Placeholder(three, 3001) + "></div>";
  WriteArticleRequest request =
      Request({{"guid", "E"}, {"date", "2024-05-01 08:00:00"}, {"html", html}, {"attach", ""}});
  request.attachments = {FileItem("g1", one, 3000, "one.bin"),
                         FileItem("g2", two, 3000, "two.bin")};
  request.embedded_files = {FileItem("g3", three, 3000)};
  ASSERT_EQ(Write(std::move(request)).error, 0);
  EXPECT_EQ(Column("SELECT guid || '|' || referred FROM files"),
            (std::vector<std::string>{"'g1|3'"}));
  // The placeholder whose size differs stays as it was.
  EXPECT_EQ(Column("SELECT attach || '|' || html FROM logs"),
            (std::vector<std::string>{
                R"('[{"filename":"one.bin","guid":"g1"},{"filename":"two.bin","guid":"g1"}]|)"
                R"(<div data-embed-file-guid="g1"></div><div )" +
                Placeholder(three, 3001) + "></div>'"}));
}

// The entry row already exists with an attachment list and count; the request's entry only sets
// text, yet both attachment columns are replaced by the list built from the single attachment.
TEST_P(WriteArticleTaskTest, TheRebuiltAttachmentListIsWrittenEvenWithoutItsKeys) {
  const std::string content = "attached";
  const std::string file = folder_.WriteFile("a.txt", content);
  ASSERT_TRUE(SQLExeStatement(
      core_, path_,
      {{"INSERT INTO logs(guid, date, attach, attach_count) VALUES('E', '2024-05-01', 'old', 9)",
        {}}},
      true));
  WriteArticleRequest request = Request({{"text", "new"}}, "E");
  request.attachments = {FileItem("g", file, 8, "a.txt")};
  ASSERT_EQ(Write(std::move(request)).error, 0);
  EXPECT_EQ(Column("SELECT text || '|' || attach || '|' || attach_count FROM logs"),
            (std::vector<std::string>{R"('new|[{"filename":"a.txt","guid":"g"}]|1')"}));
  EXPECT_EQ(Column("SELECT referred FROM files"), (std::vector<std::string>{"1"}));
}

// The guid and the filename contain quotes, a backslash and a newline, and the loaded attachment
// list must parse back to exactly these strings, which shows the list is written as valid JSON.
TEST_P(WriteArticleTaskTest, NamesWithQuotesAndBackslashesStayValidJson) {
  const std::string content = "quoted";
  const std::string file = folder_.WriteFile("q.txt", content);
  const std::string guid = "g\"'\\1";
  const std::string name = "say \"hi\" \\ back\n.txt";
  WriteArticleRequest request =
      Request({{"guid", "E"}, {"date", "2024-05-01 08:00:00"}, {"attach", ""}});
  request.attachments = {FileItem(guid, file, 6, name)};
  ASSERT_EQ(Write(std::move(request)).error, 0);

  const ValueTree day = LoadDay(2024, 5, 1);
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0]["attach"], ValueTree::array({{{"file", name}, {"guid", guid}}}));
  EXPECT_EQ(Blob("g\"''\\1"), content);
  Delete({{"E", {}}});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
}

// Contents of several mebibytes must be stored byte for byte with the MD5 of the whole content,
// and progress must end with written equal to the total of both files.
TEST_P(WriteArticleTaskTest, SeveralMegabytesGoInWhole) {
  const std::string attachment = RandomBytes(6 * 1024 * 1024 + 17, 7);
  const std::string embed = RandomBytes(3 * 1024 * 1024, 8);
  const std::string attachment_path = folder_.WriteFile("big.bin", attachment);
  const std::string embed_path = folder_.WriteFile("big-embed.bin", embed);
  WriteArticleRequest request = Request({{"guid", "E"}, {"date", "2024-05-01 08:00:00"},
                                         {"html", "<div " + Placeholder(embed_path, embed.size()) +
                                                      "></div>"}});
  request.attachments = {FileItem("big", attachment_path, attachment.size(), "big.bin")};
  request.embedded_files = {FileItem("emb", embed_path, embed.size())};
  ASSERT_TRUE(core_.BeginWriteArticle(std::move(request)));
  WaitIdle();
  const auto total = static_cast<std::int64_t>(attachment.size() + embed.size());
  EXPECT_EQ(core_.GetWriteArticleProgress(), MakeTaskProgress(total, total));
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(Blob("big"), attachment);
  EXPECT_EQ(Blob("emb"), embed);
  EXPECT_EQ(Column("SELECT hash FROM files ORDER BY guid"),
            (std::vector<std::string>{"'" + OpenSslMd5(attachment) + "'",
                                      "'" + OpenSslMd5(embed) + "'"}));
}

// The second write only refers to a stored file by guid and hash with no path, so its 3000 bytes
// count toward the total but none are written, giving a progress of 3000 to 0 while the stored
// copy gains a second reference.
TEST_P(WriteArticleTaskTest, ProgressOfAWriteWithNothingNewStaysAtZero) {
  const std::string content = RandomBytes(3000, 10);
  WriteArticleRequest first = Request({{"guid", "A"}, {"date", "2024-05-01 08:00:00"}});
  first.attachments = {FileItem("stored", folder_.WriteFile("a.bin", content), 3000, "a")};
  ASSERT_EQ(Write(std::move(first)).error, 0);
  ArticleFileEntry again = FileItem("stored", "", 3000);
  again.hash = OpenSslMd5(content);
  WriteArticleRequest second = Request({{"guid", "B"}, {"date", "2024-05-01 09:00:00"}});
  second.further_files = {again};
  ASSERT_TRUE(core_.BeginWriteArticle(std::move(second)));
  WaitIdle();
  EXPECT_TRUE(core_.IsWriteArticleComplete());
  EXPECT_EQ(core_.GetWriteArticleProgress(), MakeTaskProgress(3000, 0));
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(Column("SELECT referred FROM files"), (std::vector<std::string>{"2"}));
}

// The task runs on this thread against a core whose cancellation check turns true once half of the
// 4 MiB content is reported written; the write still ends with status 0, reports the write as
// complete, and leaves the diary equal to its snapshot, including the removal of old.
TEST_P(WriteArticleTaskTest, CancellingHalfWayLeavesTheDiaryUnchanged) {
  const std::string small = "kept";
  WriteArticleRequest earlier =
      Request({{"guid", "OLD"}, {"date", "2024-05-01 08:00:00"}, {"attach", ""}});
  earlier.attachments = {FileItem("old", folder_.WriteFile("old.txt", small), 4, "old.txt")};
  ASSERT_EQ(Write(std::move(earlier)).error, 0);
  const std::vector<std::string> before = Snapshot();

  const std::string big = RandomBytes(4 * 1024 * 1024, 9);
  WriteArticleRequest request = Request({{"guid", "NEW"}, {"date", "2024-05-01 09:00:00"}});
  request.removed_files = {FileItem("old", "", 0)};
  request.attachments = {FileItem("new", folder_.WriteFile("new.bin", big), big.size(), "n")};
  WriteArticleTask task(std::move(request));
  // Stops the write once half of the content is in its blob.
  testing::ForwardingCore stopper(core_, [&] {
    return task.GetProgress().complete >= static_cast<std::int64_t>(big.size() / 2);
  });
  task.Run(&stopper);
  EXPECT_EQ(task.status(), 0);
  EXPECT_TRUE(task.IsWriteComplete());
  EXPECT_EQ(task.GetProgress().complete, static_cast<std::int64_t>(big.size() / 2));
  EXPECT_EQ(Snapshot(), before);
}

// The database lock is held, so the launched write blocks while the cancellation is requested; the
// test expects CancelWriteArticle to return false here, and after unlocking no result is queued
// and neither table gains a row.
TEST_P(WriteArticleTaskTest, ACancelledWriteLeavesNoResultAndNoChange) {
  const std::string content = "content";
  WriteArticleRequest request = Request({{"guid", "E"}, {"date", "2024-05-01 08:00:00"}});
  request.attachments = {FileItem("g", folder_.WriteFile("a.txt", content), 7, "a.txt")};
  // The write waits for the database while it is cancelled.
  core_.LockDatabase();
  ASSERT_TRUE(core_.BeginWriteArticle(std::move(request)));
  while (core_.GetRunningTaskCount() == 0) std::this_thread::yield();
  EXPECT_FALSE(core_.CancelWriteArticle());
  core_.UnlockDatabase();
  WaitIdle();
  EXPECT_EQ(core_.GetCompleteTaskCount(), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
}

// Each case also asks to remove the stored file old, so an unchanged snapshot shows that earlier
// steps of the failed write, including that removal, were rolled back.
TEST_P(WriteArticleTaskTest, FailuresRollBackWithStatus29) {
  const std::string content = "stored before";
  WriteArticleRequest earlier = Request({{"guid", "OLD"}, {"date", "2024-05-01 08:00:00"}});
  earlier.attachments = {FileItem("old", folder_.WriteFile("old.txt", content), 13, "old.txt")};
  ASSERT_EQ(Write(std::move(earlier)).error, 0);
  const std::vector<std::string> before = Snapshot();

  const std::string other = folder_.WriteFile("other.txt", "other content");
  ArticleFileEntry bad_base64 = Base64Item("b64", "x");
  bad_base64.base64 = "!!!!";
  // The file holds 13 bytes but the item claims 14, which the writer must treat as a failure.
  ArticleFileEntry shorter = FileItem("short", other, 14);
  shorter.hash = "not stored";
  struct Case {
    const char* name;
    std::vector<ArticleFileEntry> attachments;
    std::vector<ArticleFileEntry> embeds;
    std::vector<ArticleFileEntry> further;
    ValueTree entry;
  } cases[] = {
      {"missing attachment", {FileItem("m", folder_ / "missing", 3, "m")}, {}, {}, {{"guid", "N"}}},
      {"missing embed", {}, {FileItem("m", folder_ / "missing", 3)}, {}, {{"guid", "N"}}},
      {"bad base64", {}, {}, {bad_base64}, {{"guid", "N"}}},
      {"file shorter than its size", {}, {}, {shorter}, {{"guid", "N"}}},
      {"unknown column", {FileItem("o", other, 13, "o")}, {}, {}, {{"nope", 1}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteArticleRequest request = Request(c.entry);
    request.removed_files = {FileItem("old", "", 0)};
    request.attachments = c.attachments;
    request.embedded_files = c.embeds;
    request.further_files = c.further;
    const TaskResult result = Write(std::move(request));
    EXPECT_EQ(result.error, 29);
    EXPECT_EQ(result.tag, u"tag-1");
    EXPECT_EQ(Snapshot(), before);
  }
}

// A request for a path other than the open diary fails with status 2 and echoes the requested path
// in the result.
TEST_P(WriteArticleTaskTest, AClosedDiaryGivesStatus2) {
  WriteArticleRequest request = Request({{"guid", "E"}});
  request.path = path_ + u".other";
  const TaskResult result = Write(std::move(request));
  EXPECT_EQ(result.error, 2);
  EXPECT_EQ(result.filepath, path_ + u".other");
}

// Every test runs once against a plain diary and once against an encrypted one.
INSTANTIATE_TEST_SUITE_P(Diaries, WriteArticleTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
