// The import through a real AppCore on real plain and encrypted diaries:
// export files, pictures and attachments made here, the task launched and
// popped as the page does, the rows read back and the stored bytes checked
// against OpenSSL's MD5. Faults are injected through the stop test, which
// the task asks between every unit of work.
#include "import/import_execute_task.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/task_result.h"
#include "core/testing/entry_diary.h"
#include "core/testing/forwarding_core.h"
#include "import/import_records.h"
#include "import/import_task_kinds.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::DiaryKind;
using testing::OpenSslMd5;
using testing::RandomBytes;

// Every finished run ends with this text followed by the succeeded count, " /   ${Fail}: " and the
// failed count.
constexpr char kCompleteTail[] = "========== ${Complete} ==========\n  ${Succeed}: ";

// Answers the task's stop test after letting the test look at the run.
class WatchingCore : public testing::ForwardingCore {
 public:
  // `watch` sees the output so far; true cancels the run.
  WatchingCore(AppCore& core, std::function<bool(const std::string& output)> watch)
      : ForwardingCore(core), watch_(std::move(watch)) {}

  // After the first true, watch is no longer called and every later ask answers true.
  bool IsCancelRequested(Task* task) override {
    if (task != nullptr && !cancelled_) {
      std::u16string output;
      {
        // The output is copied under the task lock, as the worker may be appending lines at the
        // same time.
        TaskLock lock(*this);
        output = task->CopyOutputText();
      }
      cancelled_ = watch_(WideToUtf8(output));
    }
    return cancelled_;
  }

 private:
  std::function<bool(const std::string&)> watch_;
  bool cancelled_ = false;
};

struct Outcome {
  // -1 shows that no status was filled in.
  std::int32_t error = -1;
  std::string text;
};

class ImportExecuteTaskTest : public testing::EntryDiaryTest {
 protected:
  // TMPDIR is pointed at a folder inside the test's own folder, so TemporaryFiles sees exactly
  // what the import creates there.
  void SetUp() override {
    EntryDiaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterImportTaskKinds(core_.task_factories());
    fs::create_directories(in_);
    if (const char* tmpdir = std::getenv("TMPDIR")) old_tmpdir_ = tmpdir;
    UseTemporaryFolder(folder_ / "tmp/");
  }
  void TearDown() override {
    // The old TMPDIR is restored, or removed when there was none, so later tests get the
    // environment they started with.
    EntryDiaryTest::TearDown();
    if (old_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  void UseTemporaryFolder(const std::string& folder) {
    fs::create_directories(folder);
    tmp_ = folder;
    setenv("TMPDIR", folder.c_str(), 1);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    return folder_.WriteFile("in/" + name, bytes);
  }
  std::string WriteJson(const std::string& name, const ValueTree& items) {
    return Write(name, items.dump());
  }

  ImportExecuteRequest Request(const std::string& sources = {}) {
    ImportExecuteRequest request;
    request.user_name = u"me";
    request.path = path_;
    // An empty argument means the whole in/ folder. A non-empty one is used as the ";"-separated
    // source list.
    request.source_paths = Utf8ToWide(sources.empty() ? in_ : sources);
    request.diary_extensions = u"json;js";
    // Each imported entry's import column holds this text unchanged.
    request.import_value = uR"({"id":"imp-1"})";
    // The fallback date 2024-01-02 dates entries that have none and puts "20240102" in the
    // temporary database's name.
    request.year = 2024;
    request.month = 1;
    request.day = 2;
    // Upper case checks that the kind is matched case-insensitively.
    request.kind = u"JSON";
    request.dominant_result = std::make_shared<const DominantResult>();
    request.month_day_order = false;
    request.image_extensions = u"png;jpg";
    return request;
  }

  Outcome Import(const ImportExecuteRequest& request) {
    // Runs the task through the core on its worker, then pops its result the way the page does.
    EXPECT_TRUE(core_.BeginImportExecute(request));
    const TaskResult result = PopAfterIdle();
    EXPECT_EQ(result.type, kTaskTypeImportExecute);
    return {result.error, WideToUtf8(result.text)};
  }

  // Runs the task on this thread with `watch` answering its stop test.
  Outcome RunWatched(const ImportExecuteRequest& request,
                     std::function<bool(const std::string&)> watch) {
    ImportExecuteTask task(request);
    WatchingCore watching(core_, std::move(watch));
    // Runs the task on the test thread, so every stop test reaches watch synchronously.
    task.Run(&watching);
    return {task.status(), WideToUtf8(task.PopOutputLines(-1))};
  }

  // Every file and folder below the temporary folder, relative to it.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tmp_)) {
      names.push_back(fs::relative(entry.path(), tmp_).string());
    }
    return names;
  }

  // A content stored in the diary before the import.
  void StoreFile(const std::string& guid, const std::string& bytes) {
    // Each byte becomes two lower-case hex digits for the x'' blob literal, e.g. byte 171 becomes
    // "ab".
    std::string hex;
    for (unsigned char c : bytes) {
      static const char kDigits[] = "0123456789abcdef";
      hex += {kDigits[c >> 4], kDigits[c & 15]};
    }
    // The hash is OpenSSL's MD5 of the bytes, so an imported file with the same bytes and size
    // matches this row. The row starts with a count of 1.
    ASSERT_TRUE(SQLExeStatement(
        core_, path_,
        {{"INSERT INTO files(guid, type, size, hash, referred, blob) VALUES(?, 'bin', " +
              std::to_string(bytes.size()) + ", ?, 1, x'" + hex + "');",
          {guid, OpenSslMd5(bytes)}}},
        true));
  }

  std::vector<ValueTree> Logs() {
    std::vector<ValueTree> rows;
    // Each row becomes one JSON object, in rowid order, so the first imported entry is logs[0].
    const auto selected = SQLSelect(
        core_, path_,
        "SELECT json_object('date', date, 'modified', modified, 'guid', guid, 'user', user, "
        "'import', import, 'color', color, 'html', html, 'text', text, 'svg', svg, 'image', "
        "image, 'image_count', image_count, 'attach', attach, 'attach_count', attach_count, "
        "'property', property) AS row FROM logs ORDER BY rowid");
    if (!selected) return rows;
    for (const SqlRow& row : *selected) {
      rows.push_back(ValueTree::parse(std::get<std::string>(*row.Find("row"))));
    }
    return rows;
  }

  // The guid is put straight into the query, so the tests pass only plain guids.
  std::int32_t Referred(const std::string& guid) {
    return Count("SELECT referred FROM files WHERE guid = '" + guid + "'");
  }

  const std::string in_ = folder_ / "in/";
  std::string tmp_;
  std::optional<std::string> old_tmpdir_;
};

ValueTree ImageRef(const std::string& guid, const std::string& extension,
                   const std::string& filename = "") {
  return {{"guid", guid}, {"extension", extension}, {"filename", filename}};
}

// One run covers two entries from an own export, one entry from a social archive and three new
// contents. The file names match the guids in the export.
TEST_P(ImportExecuteTaskTest, ImportsAnOwnExportWithItsFilesAndASocialArchive) {
  const std::string picture = RandomBytes(3000, 1);
  const std::string report = RandomBytes(1500, 2);
  const std::string embedded = "embedded bytes";
  Write("img-1.png", picture);
  Write("att-1.pdf", report);
  Write("emb-1.txt", embedded);
  WriteJson(
      "export.json",
      ValueTree::array(
          {{{"guid", "e1"},
            {"date", "2023-04-05 10:11:12"},
            {"modified", "2023-04-06 07:08:09"},
            {"color", "#112233"},
            {"text", "first"},
            {"html", R"(<p>first</p><img data-guid="img-1" src="x"><IMG Data-Guid='IMG-1'>)"},
            {"svg", "<svg></svg>"},
            {"images", ValueTree::array({ImageRef("img-1", "png", "holiday.png")})},
            {"attachments", ValueTree::array({ImageRef("att-1", "pdf", "report \"q\".pdf")})},
            {"property",
             ValueTree::array(
                 {{{"name", "mood"}, {"value", "good/ok"}},
                  {{"name", "n"}, {"value", 3}, {"numbers", ValueTree::array({1.5, 2})}},
                  {{"name", "b"}, {"value", true}, {"expression", "x+1"}}})}},
           {{"guid", "e2"},
            {"text", "second"},
            {"html", R"(<div data-filename="notes.txt" data-embed-file-guid="emb-1"></div>)"}}}));
  Write("tweets.js",
        R"(window.YTD.tweets.part0 = [{"tweet":{"created_at":"Wed Apr 05 10:11:12 +0000 2023",)"
        R"("full_text":"a post <b>"}}])");
  const Outcome outcome = Import(Request());
  EXPECT_EQ(outcome.error, 0);
  // The two success lines under export.json are its two entries. The attachment lines follow the
  // order in which contents were first met.
  EXPECT_EQ(outcome.text,
            "========== ${Importing} ==========\n\n---------- ${StartAsJson}\n"
            "+ export.json\n  + [${Succeed}] export.json\n  + [${Succeed}] export.json\n\n"
            "+ tweets.js\n  + [${Succeed}] tweets.js\n\n"
            "---------- ${WriteAttachments}\n  + [${Succeed}] img-1.png\n"
            "  + [${Succeed}] att-1.pdf\n  + [${Succeed}] emb-1.txt\n\n" +
                std::string(kCompleteTail) + "3 /   ${Fail}: 0");

  const std::vector<ValueTree> logs = Logs();
  ASSERT_EQ(logs.size(), 3u);
  const ValueTree& first = logs[0];
  EXPECT_EQ(first["date"], "2023-04-05 10:11:12");
  EXPECT_EQ(first["modified"], "2023-04-06 07:08:09");
  EXPECT_EQ(first["user"], "me");
  EXPECT_EQ(first["import"], R"({"id":"imp-1"})");
  EXPECT_EQ(first["color"], "#112233");
  EXPECT_EQ(first["svg"], "<svg></svg>");
  // An imported entry gets a new 36-character guid instead of its exported one.
  EXPECT_NE(first["guid"], "e1");
  EXPECT_EQ(first["guid"].get<std::string>().size(), 36u);
  const ValueTree images = ValueTree::parse(first["image"].get<std::string>());
  ASSERT_EQ(images.size(), 1u);
  const std::string picture_guid = images[0]["guid"];
  EXPECT_EQ(images[0]["filename"], "img-1.png");
  EXPECT_EQ(first["image_count"], 1);
  // Both spellings of the picture's data-guid attribute are rewritten to the new guid, whatever
  // their case or quotes.
  EXPECT_EQ(first["html"], R"(<p>first</p><img data-guid=")" + picture_guid +
                               R"(" src="x"><IMG Data-Guid=')" + picture_guid + "'>");
  const ValueTree attachments = ValueTree::parse(first["attach"].get<std::string>());
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0]["filename"], "report \"q\".pdf");
  EXPECT_EQ(first["attach_count"], 1);
  // Numbers come back with six decimals and "/" is escaped in the stored property text.
  EXPECT_EQ(first["property"],
            R"([{"name":"mood","value":"good\/ok"},{"name":"n","value":3.000000,)"
            R"("numbers":[1.500000,2.000000]},{"name":"b","value":true,"expression":"x+1"}])");

  const ValueTree& tweet = logs[2];
  EXPECT_EQ(tweet["date"].get<std::string>().substr(0, 10), "2023-04-05");
  EXPECT_EQ(tweet["svg"], nullptr);
  EXPECT_EQ(tweet["image"], nullptr);
  EXPECT_EQ(tweet["image_count"], 0);
  EXPECT_EQ(tweet["property"], "[]");
  EXPECT_EQ(tweet["color"], "#808080");

  const ValueTree& dateless = logs[1];
  // The entry with no date takes the fallback date from the request, at midnight, for both date
  // and modified.
  EXPECT_EQ(dateless["date"], "2024-01-02 00:00:00");
  EXPECT_EQ(dateless["modified"], "2024-01-02 00:00:00");
  const std::string embed_guid =
      Column("SELECT guid FROM files WHERE size = " + std::to_string(embedded.size()))[0];
  EXPECT_EQ(dateless["html"], R"(<div data-filename="notes.txt" data-embed-file-guid=)" +
                                  std::string("\"") + embed_guid.substr(1, 36) + R"("></div>)");
  EXPECT_EQ(dateless["attach"], nullptr);

  // Every content once, counted once, its bytes as the file's.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 3);
  // Three contents with one reference each, so identical counts confirm that no content was stored
  // twice.
  EXPECT_EQ(Count("SELECT SUM(referred) FROM files"), 3);
  for (const std::string& bytes : {picture, report, embedded}) {
    const std::vector<std::string> guid =
        Column("SELECT guid FROM files WHERE hash = '" + OpenSslMd5(bytes) + "'");
    ASSERT_EQ(guid.size(), 1u);
    EXPECT_EQ(Blob(guid[0].substr(1, 36)), bytes);
  }
  EXPECT_EQ(Column("SELECT type FROM files WHERE guid = '" + picture_guid + "'"),
            (std::vector<std::string>{"'png'"}));
  // After a successful run the private folder and the database in it have been removed.
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_P(ImportExecuteTaskTest, IdenticalFilesShareOneContentAndStoredContentsAreCounted) {
  const std::string picture = RandomBytes(2500, 3);
  const std::string stored = RandomBytes(1200, 4);
  StoreFile("stored-1", stored);
  // stored-2 is never picked as a file. Only the markup names it, through CountStoredReference.
  StoreFile("stored-2", "kept by guid");
  // A row without guid or hash names no content: passed over.
  ASSERT_TRUE(SQLExeStatement(core_, path_,
                              {{"INSERT INTO files(guid, type, size, hash, referred) VALUES(NULL, "
                                "'png', 2500, NULL, 1), ('no-hash', 'png', 2500, NULL, 1);",
                                {}}},
                              true));
  Write("a.png", picture);
  Write("b.png", picture);
  Write("c.png", stored);
  WriteJson(
      "export.json",
      ValueTree::array(
          {{{"date", "2020-01-01"},
            {"images",
             ValueTree::array({ImageRef("a", "png"), ImageRef("b", "png"), ImageRef("c", "png")})},
            // Its file was not picked, but the diary stores that content.
            {"html", R"(<div data-filename="k.txt" data-embed-file-guid="stored-2"></div>)"}}}));
  const Outcome outcome = Import(Request());
  EXPECT_EQ(outcome.error, 0);
  // The two stored rows, the two rows without a guid or hash and one new content for a.png and
  // b.png make 5.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 5);
  const std::vector<std::string> new_guid =
      Column("SELECT guid FROM files WHERE hash = '" + OpenSslMd5(picture) + "'");
  ASSERT_EQ(new_guid.size(), 1u);
  // a.png and b.png share one content, so its count is 2.
  EXPECT_EQ(Referred(new_guid[0].substr(1, 36)), 2);
  // The row stored with 1 gains one reference from c.png, whose bytes equal it.
  EXPECT_EQ(Referred("stored-1"), 2);
  EXPECT_EQ(Referred("stored-2"), 2);
  const std::vector<ValueTree> logs = Logs();
  ASSERT_EQ(logs.size(), 1u);
  const ValueTree images = ValueTree::parse(logs[0]["image"].get<std::string>());
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]["guid"], images[1]["guid"]);
  EXPECT_EQ(images[2]["guid"], "stored-1");
  // Only the new content was written: no header line when all are known.
  EXPECT_NE(outcome.text.find("  + [${Succeed}] a.png\n\n"), std::string::npos);
  // c.png resolved to stored-1, so it is never written and never reported.
  EXPECT_EQ(outcome.text.find("c.png"), std::string::npos);
}

// The colour file is read from a member of a zip archive, named as "archive?member".
TEST_P(ImportExecuteTaskTest, KeywordColoursComeFromAnArchiveMember) {
  folder_.WriteFile("colors.json", R"([{"list":[{"color":"#ff0000","keyword":["apple"]},)"
                                   R"({"color":"#0000ff","keyword":["sea"]}]}])");
  ASSERT_EQ(std::system(
                ("cd " + ShellQuote(folder_.path()) + " && zip -q colors.zip colors.json").c_str()),
            0);
  WriteJson(
      "export.json",
      ValueTree::array({{{"date", "2020-01-01 01:00:00"}, {"text", "an apple, an Apple"}},
                        {{"date", "2020-01-01 02:00:00"}, {"text", "the sea"}},
                        {{"date", "2020-01-01 03:00:00"}, {"text", "apple"}, {"color", "#123456"}},
                        {{"date", "2020-01-01 04:00:00"}, {"text", "nothing"}}}));
  ImportExecuteRequest request = Request();
  request.keyword_color_path = Utf8ToWide(folder_ / "colors.zip?colors.json");
  EXPECT_EQ(Import(request).error, 0);
  // The first entry matches "apple" and gets red, and the second gets blue. An explicit colour is
  // kept, and text with no keyword gets the default #808080.
  EXPECT_EQ(Column("SELECT color FROM logs ORDER BY date"),
            (std::vector<std::string>{"'#ff0000'", "'#0000ff'", "'#123456'", "'#808080'"}));
}

TEST_P(ImportExecuteTaskTest, ADanglingPictureIsDroppedAndTheRestImported) {
  // The symlink points nowhere, so the picture's digest cannot be taken and Resolve gives none.
  fs::create_symlink(folder_ / "gone.png", in_ + "lost.png");
  // Its name ends with the key too, but it is another file.
  Write("x-lost.png", "other picture");
  WriteJson("export.json",
            ValueTree::array({{{"date", "2020-01-01"},
                               {"html", R"(<img data-guid="lost">)"},
                               {"images", ValueTree::array({ImageRef("lost", "png")})}}}));
  const Outcome outcome = Import(Request());
  EXPECT_EQ(outcome.error, 0);
  const std::vector<ValueTree> logs = Logs();
  ASSERT_EQ(logs.size(), 1u);
  // The dropped picture leaves no image list and no count, and its markup is kept unchanged.
  EXPECT_EQ(logs[0]["image"], nullptr);
  EXPECT_EQ(logs[0]["image_count"], 0);
  EXPECT_EQ(logs[0]["html"], R"(<img data-guid="lost">)");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
}

// The diary as it was before a failed import: one entry, one stored file.
class FailedImportTest : public ImportExecuteTaskTest {
 protected:
  // Leaves one entry and one stored content, which each failure below must leave exactly as they
  // were.
  void SetUp() override {
    ImportExecuteTaskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(SQLExeStatement(core_, path_,
                                {{"INSERT INTO logs(date, guid, text) VALUES('2000-01-01 "
                                  "00:00:00', 'old', 'before');",
                                  {}}},
                                true));
    StoreFile("stored-1", stored_);
    Write("known.png", stored_);
    Write("new.png", RandomBytes(5000, 5));
    // known.png equals the stored content, while new.png is the only content that has to be
    // written.
    WriteJson("a.json", ValueTree::array({{{"date", "2020-01-01"},
                                           {"images", ValueTree::array({ImageRef("known", "png"),
                                                                        ImageRef("new", "png")})}},
                                          {{"date", "2020-01-02"}, {"text", "two"}}}));
    before_ = Snapshot();
  }

  std::vector<std::string> Snapshot() {
    std::vector<std::string> rows = Column("SELECT guid || '|' || text FROM logs ORDER BY rowid");
    for (const std::string& row : FileRows()) rows.push_back(row);
    return rows;
  }

  void ExpectDiaryUnchanged() {
    EXPECT_EQ(Snapshot(), before_);
    EXPECT_TRUE(TemporaryFiles().empty());
  }

  const std::string stored_ = RandomBytes(700, 6);
  std::vector<std::string> before_;
};

TEST_P(FailedImportTest, AFileChangedBetweenItsDigestAndItsCopyFailsTheImport) {
  bool truncated = false;
  const Outcome outcome = RunWatched(Request(), [&](const std::string& output) {
    // Both success lines of a.json show that its entries, and the digests of its files, are done.
    // Shrinking new.png now makes its later copy differ from the size recorded.
    if (!truncated &&
        output.find("+ [${Succeed}] a.json\n  + [${Succeed}] a.json") != std::string::npos) {
      fs::resize_file(in_ + "new.png", 100);
      truncated = true;
    }
    return false;
  });
  EXPECT_TRUE(truncated);
  EXPECT_EQ(outcome.error, 29);
  EXPECT_NE(outcome.text.find("  - [${Fail}] new.png\n"), std::string::npos);
  // The two entries were imported before the failure, so the summary still counts 2 succeeded.
  EXPECT_NE(outcome.text.find(std::string(kCompleteTail) + "2 /   ${Fail}: 0"), std::string::npos);
  ExpectDiaryUnchanged();
}

TEST_P(FailedImportTest, AMergeFailedByATriggerChangesNothing) {
  // The trigger makes every insert into logs abort, so the merge fails after the temporary
  // database was filled and committed.
  ASSERT_TRUE(SQLExeStatement(
      core_, path_,
      {{"CREATE TRIGGER refuse BEFORE INSERT ON logs BEGIN SELECT RAISE(ABORT, 'no'); END;", {}}},
      true));
  const Outcome outcome = Import(Request());
  EXPECT_EQ(outcome.error, 29);
  ExpectDiaryUnchanged();
  // The failed merge detached the import's database: the next one attaches it anew.
  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"DROP TRIGGER refuse;", {}}}, true));
  EXPECT_EQ(Import(Request()).error, 0);
  // The old entry and the two imported ones make 3.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 3);
  EXPECT_EQ(Referred("stored-1"), 2);
}

TEST_P(FailedImportTest, AStoredContentThatWentMeanwhileFailsTheMerge) {
  bool deleted = false;
  const Outcome outcome = RunWatched(Request(), [&](const std::string& output) {
    // The header line appears while the new contents are being written, after stored-1 was read as
    // existing, so the merge then names a content the diary no longer has.
    if (!deleted && output.find("${WriteAttachments}") != std::string::npos) {
      deleted =
          SQLExeStatement(core_, path_, {{"DELETE FROM files WHERE guid = 'stored-1';", {}}}, true);
    }
    return false;
  });
  ASSERT_TRUE(deleted);
  EXPECT_EQ(outcome.error, 29);
  // Only the old entry remains, and the failed merge left the files table empty.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM files"), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_P(FailedImportTest, ACancelMidwayLeavesNothing) {
  bool seen_temporary_file = false;
  const Outcome outcome = RunWatched(Request(), [&](const std::string& output) {
    seen_temporary_file = seen_temporary_file || !TemporaryFiles().empty();
    // Cancelling at the first entry's success line stops before any contents are written.
    return output.find("+ [${Succeed}] a.json") != std::string::npos;
  });
  EXPECT_TRUE(seen_temporary_file);
  EXPECT_EQ(outcome.text.find("${WriteAttachments}"), std::string::npos);
  EXPECT_NE(outcome.text.find(std::string(kCompleteTail) + "1 /   ${Fail}: 0"), std::string::npos);
  ExpectDiaryUnchanged();
  // Through the core: a cancelled import leaves no result.
  EXPECT_TRUE(core_.BeginImportExecute(Request()));
  // Cancelling through the core leaves no result to pop, and the temporary files are still
  // removed.
  core_.ExitImportExecute();
  WaitIdle();
  TaskResult result;
  EXPECT_FALSE(core_.PopTaskResult(result));
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_P(ImportExecuteTaskTest, TheTemporaryFileIsPrivateAndMayLieBelowAQuote) {
  // Quotes in the folder name check that the database path reaches SQLite whole.
  UseTemporaryFolder(folder_ / "it's \"tmp\"/");
  WriteJson("a.json", ValueTree::array({{{"date", "2020-01-01"}, {"text", "one"}}}));
  // Path and permission bits of what lies there while the import runs.
  std::set<std::string> seen;
  const Outcome outcome = RunWatched(Request(), [&](const std::string&) {
    for (const std::string& name : TemporaryFiles()) {
      struct stat info;
      if (lstat((tmp_ + name).c_str(), &info) != 0) continue;
      char mode[8];
      std::snprintf(mode, sizeof mode, "%03o", info.st_mode & 0777);
      const std::string folder = name.substr(0, name.find('/'));
      std::string shown = name;
      // The mkdtemp suffix is cut by keeping only the first 15 characters of the folder name.
      shown.replace(0, folder.size(), folder.substr(0, 15));
      if (const std::size_t day = shown.find("20240102-"); day != std::string::npos) {
        // "20240102-" is 9 characters, so the 36 characters after it are the guid.
        shown.replace(day + 9, 36, "<guid>");
      }
      seen.insert(shown + " " + mode);
    }
    return false;
  });
  EXPECT_EQ(outcome.error, 0);
  // The folder is 0700 and both the database and its journal are 0600 while the import runs.
  EXPECT_EQ(seen, (std::set<std::string>{
                      "velmora-import- 700",
                      "velmora-import-/velmora-import-20240102-<guid>.db 600",
                      "velmora-import-/velmora-import-20240102-<guid>.db-journal 600",
                  }));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 1);
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_P(ImportExecuteTaskTest, WithoutATemporaryFolderNothingIsImported) {
  WriteJson("a.json", ValueTree::array({{{"date", "2020-01-01"}, {"text", "one"}}}));
  // The temporary folder does not exist, so ImportDatabase::Create fails before any entry is read.
  setenv("TMPDIR", (folder_ / "missing/").c_str(), 1);
  const Outcome outcome = Import(Request());
  EXPECT_EQ(outcome.error, 29);
  // No entry was read, so only the opening line and the summary appear.
  EXPECT_EQ(outcome.text, "========== ${Importing} ==========\n\n" + std::string(kCompleteTail) +
                              "0 /   ${Fail}: 0");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 0);
}

TEST_P(ImportExecuteTaskTest, DatesFilesAndOutputLines) {
  WriteJson("dates.json", ValueTree::array({{{"date", "2023-04-05"}, {"text", "a"}},
                                            {{"date", "2023/04/25 08:09"}, {"text", "b"}}}));
  Write("broken.json", R"([{"date":"2023-01-01"}, {"date": )");
  Write("upper.JSON", R"([{"date":"2023-01-01"}])");
  ImportExecuteRequest request =
      Request(in_ + ";" + in_ + "dates.json;" + folder_ / "nothing.json");
  request.month_day_order = true;
  const Outcome outcome = Import(request);
  EXPECT_EQ(outcome.error, 0);
  // The file reached twice is read once; 25 April has no month 25.
  EXPECT_EQ(Column("SELECT date || '|' || text FROM logs ORDER BY text"),
            (std::vector<std::string>{"'2023-05-04 00:00:00|a'", "'2023-04-25 08:09:00|b'"}));
  EXPECT_NE(outcome.text.find("+ broken.json\n  - [${Fail}] broken.json\n\n"), std::string::npos);
  EXPECT_NE(outcome.text.find("+ nothing.json\n  - [${Fail}] nothing.json\n\n"), std::string::npos);
  // The extensions are matched as written, so upper.JSON is not picked.
  EXPECT_EQ(outcome.text.find("upper"), std::string::npos);

  // A list with only ";" picks no files, yet the JSON section header is still written.
  const Outcome empty = Import(Request(";"));
  EXPECT_EQ(empty.error, 0);
  EXPECT_EQ(empty.text, "========== ${Importing} ==========\n\n---------- ${StartAsJson}\n" +
                            std::string(kCompleteTail) + "0 /   ${Fail}: 0");
}

TEST_P(ImportExecuteTaskTest, ScriptInImportedHtmlIsRemovedBeforeItIsStored) {
  const std::string ordinary =
      R"(<p class="x" data-note="n">Hi <span style="color:red">there</span></p>)"
      R"(<a href="https://example.org/">l</a><img data-guid="none" src="data:,">)";
  WriteJson("a.json",
            ValueTree::array({{{"date", "2020-01-01"},
                               {"html", ordinary + "<script>App_SQLClose('x')</script>"
                                                   "<iframe src='y'></iframe><object></object>"
                                                   "<embed src='z'><frame src='w'>"
                                                   R"(<b onclick="f`1`">b</b>)"
                                                   R"(<a href=" javascript:f`1`">j</a>)"}}}));
  EXPECT_EQ(Import(Request()).error, 0);
  // The script, iframe, object, embed and frame elements go, along with the onclick attribute and
  // the javascript: link. The ordinary markup is kept as it was.
  EXPECT_EQ(Column("SELECT html FROM logs"),
            (std::vector<std::string>{"'" + ordinary + "<b>b</b><a>j</a>'"}));
}

TEST_P(ImportExecuteTaskTest, ADiaryThatIsNotOpenGetsNothing) {
  WriteJson("a.json", ValueTree::array({{{"date", "2020-01-01"}}}));
  ImportExecuteRequest request = Request();
  request.path = u"/not/open.db";
  const Outcome outcome = Import(request);
  // The entry still counts as succeeded, since it reached the temporary database before the merge
  // found the diary not open.
  EXPECT_EQ(outcome.error, 2);
  EXPECT_NE(outcome.text.find(std::string(kCompleteTail) + "1 /   ${Fail}: 0"), std::string::npos);
  EXPECT_TRUE(TemporaryFiles().empty());
}

// Each test runs against both a plain and an encrypted diary.
INSTANTIATE_TEST_SUITE_P(Diaries, ImportExecuteTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);
INSTANTIATE_TEST_SUITE_P(Diaries, FailedImportTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
