/*
 * Checks the search by file on diaries from the shared search-diary fixture, each run once plain
 * and once encrypted. Chosen files are written into the test folder and joined into the request's
 * path list, and the task runs directly on the core. Its hits, status, day count and keys are then
 * compared. Cases cover each way an entry refers to a file, damaged reference lists, repeated or
 * unreadable paths, a file stored twice, guids holding pattern characters, and the status that
 * reaches the page.
 */
#include "analysis/search_file_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/testing/search_diaries.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

using testing::DiaryKind;
using testing::HitTexts;
using testing::OpenSslMd5Hex;
using testing::PatternBytes;
using testing::TestEntry;

class SearchFileTaskTest : public testing::SearchDiaryTest {
 protected:
  // Writes a chosen file into the test's folder; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::unique_ptr<SearchFileTask> Run(std::vector<DataSource> sources,
                                      const std::vector<std::string>& paths) {
    std::string joined;
    // Paths are joined with the semicolon the task's constructor splits on, so an empty path among
    // them leaves an empty piece that the task must skip.
    for (const std::string& path : paths) joined += (joined.empty() ? "" : ";") + path;
    auto task = std::make_unique<SearchFileTask>(
        SearchFileRequest{.sources = std::move(sources), .paths = Utf8ToWide(joined)});
    task->Run(&core_);
    return task;
  }
};

// Each entry refers to files in one way, through the image list, the attachment list, an embedded
// div, or a mix; each case lists the expected hits in date order.
TEST_P(SearchFileTaskTest, EntriesReferringToEveryChosenFileAreFound) {
  auto& diary = AddDiary("a.db");
  const std::string image = PatternBytes(3000, 1);
  const std::string attachment = PatternBytes(70000, 2);
  const std::string embedded = PatternBytes(10, 3);
  const std::string unstored = PatternBytes(500, 4);
  // Three of the four files are stored, so their digest and size find a guid; the fourth exists
  // only on disk.
  ASSERT_TRUE(diary.StoreFile("img-1", "png", image));
  ASSERT_TRUE(diary.StoreFile("att-1", "bin", attachment));
  ASSERT_TRUE(diary.StoreFile("emb-1", "txt", embedded));
  const std::string image_path = WriteFile("photo.png", image);
  const std::string attachment_path = WriteFile("report.bin", attachment);
  const std::string embedded_path = WriteFile("note (1).txt", embedded);
  const std::string unstored_path = WriteFile("other.bin", unstored);

  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-01 10:00:00", .guid = "e-image", .user = "ann",
                               .image = R"([{"guid":"img-1"}])"}));
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-02 10:00:00", .guid = "e-attach", .user = "ann",
                               .attach = R"([{"filename":"report.bin","guid":"att-1"}])"}));
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-03 10:00:00", .guid = "e-embed", .user = "ann",
                               .html = R"(<p>x</p><div class="file" data-embed-file-guid="emb-1">f</div>)"}));
  // Upper-case DIV, two spaces and an unquoted guid still match, because the pattern is used with
  // REGEXPi, allows any whitespace and makes the quotes optional.
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-04 10:00:00", .guid = "e-both", .user = "ann",
                               .html = "<DIV  data-embed-file-guid=emb-1 class=x>",
                               .attach = R"([{"filename":"r","guid":"att-1"}])"}));
  // Refers to the attachment twice and to nothing else.
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-05 10:00:00", .guid = "e-twice", .user = "ann",
                               .image = R"([{"guid":"att-1"}])",
                               .attach = R"([{"filename":"r","guid":"att-1"}])"}));
  // Damaged lists beside the good entries hide nothing.
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-06 10:00:00", .guid = "e-bad1", .user = "ann",
                               .image = "", .attach = "{not json"}));
  // A list of a string, a number and null holds no object, so it yields no guid; a null attachment
  // column yields none either.
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-01-07 10:00:00", .guid = "e-bad2", .user = "ann",
                               .image = R"(["img-1", 5, null])", .attach = nullptr}));

  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> hits;
  };
  // With two files the guid list holds both and only e-both refers to each; e-twice names one guid
  // twice, which counts once and so fills the single-file attachment case.
  const Case cases[] = {
      {"image", {image_path}, {"2024-01-01 10:00:00 e-image ann"}},
      {"attachment",
       {attachment_path},
       {"2024-01-02 10:00:00 e-attach ann", "2024-01-04 10:00:00 e-both ann",
        "2024-01-05 10:00:00 e-twice ann"}},
      {"embedded", {embedded_path}, {"2024-01-03 10:00:00 e-embed ann", "2024-01-04 10:00:00 e-both ann"}},
      {"attachment and embedded", {embedded_path, attachment_path}, {"2024-01-04 10:00:00 e-both ann"}},
      {"the same file twice", {image_path, image_path}, {"2024-01-01 10:00:00 e-image ann"}},
      // Left out: a folder, a missing file, an empty piece.
      {"with a folder", {image_path, folder_.path(), "", folder_ / "missing"},
       {"2024-01-01 10:00:00 e-image ann"}},
      // A file the diary does not hold: no entry can refer to all.
      {"with an unstored file", {image_path, unstored_path}, {}},
      {"nothing readable", {folder_.path()}, {}},
  };
  for (const Case& c : cases) {
    const auto task = Run({Source(diary)}, c.paths);
    EXPECT_EQ(HitTexts(task->hits()), c.hits) << c.name;
    EXPECT_EQ(task->status(), 0) << c.name;
    // All seven entry days count in every case, with or without hits, because the day pass runs
    // before the file look-up.
    EXPECT_EQ(task->day_count(), 7) << c.name;
  }

  // The keys: one per distinct file, size and OpenSSL's digest.
  const auto keys = Run({Source(diary)}, {attachment_path, image_path, attachment_path, folder_.path()});
  // Keys keep first-seen order, so the repeated attachment and the folder add nothing; each digest
  // equals OpenSSL's hexadecimal MD5 of the same bytes.
  EXPECT_EQ(keys->file_keys(),
            (std::vector<FileKey>{{attachment.size(), OpenSslMd5Hex(attachment)},
                                  {image.size(), OpenSslMd5Hex(image)}}));
}

// Diary a holds the bytes under two guids, so one key finds two guids, the counts differ and a's
// entry statement is skipped. Diary b holds them once at the right size, so only b's entry is a
// hit.
TEST_P(SearchFileTaskTest, AFileStoredTwiceMatchesNoEntryOfThatDiary) {
  auto& a = AddDiary("a.db");
  auto& b = AddDiary("b.db");
  const std::string bytes = PatternBytes(4096, 9);
  const std::string path = WriteFile("twice.bin", bytes);
  ASSERT_TRUE(a.StoreFile("a-1", "bin", bytes));
  ASSERT_TRUE(a.StoreFile("a-2", "bin", bytes));
  ASSERT_TRUE(b.StoreFile("b-1", "bin", bytes));
  // Same digest, other size: not the chosen file.
  ASSERT_TRUE(b.StoreFile("b-2", "bin", bytes, 4095));
  for (auto* diary : {&a, &b}) {
    const std::string guid = diary == &a ? "a-1" : "b-1";
    ASSERT_TRUE(AddEntry(*diary, {.date = diary == &a ? "2024-02-02 10:00:00" : "2024-02-01 10:00:00",
                                  .guid = "e-" + guid, .user = diary == &a ? "ann" : "bob",
                                  .attach = R"([{"filename":"t","guid":")" + guid + R"("}])"}));
  }
  const auto task = Run({Source(a), Source(b)}, {path});
  EXPECT_EQ(HitTexts(task->hits()), std::vector<std::string>{"2024-02-01 10:00:00 e-b-1 bob"});
  // Both diaries' days count, although a yields no hit.
  EXPECT_EQ(task->day_count(), 2);
}

// As a pattern, the guid a.b*'(c)d would also match aXbb'cd; escaping keeps e2 out, and the quote
// is bound as a parameter.
TEST_P(SearchFileTaskTest, GuidsAreMatchedAsLiteralText) {
  auto& diary = AddDiary("a.db");
  const std::string bytes = PatternBytes(100, 5);
  const std::string path = WriteFile("odd.bin", bytes);
  // A stored guid with pattern characters and a quote; the second entry's
  // guid is what the guid would match as a pattern.
  ASSERT_TRUE(diary.StoreFile("a.b*'(c)d", "bin", bytes));
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-03-01 10:00:00", .guid = "e1", .user = "ann",
                               .html = R"x(<div data-embed-file-guid="a.b*'(c)d">)x"}));
  ASSERT_TRUE(AddEntry(diary, {.date = "2024-03-02 10:00:00", .guid = "e2", .user = "ann",
                               .html = R"(<div data-embed-file-guid="aXbb'cd">)"}));
  const auto task = Run({Source(diary)}, {path});
  EXPECT_EQ(HitTexts(task->hits()), std::vector<std::string>{"2024-03-01 10:00:00 e1 ann"});
  EXPECT_EQ(task->status(), 0);
  EXPECT_EQ(EmbeddedFilePattern("a.b"),
            R"(\<\s*div\s+[^<>]*\s*data\-embed\-file\-guid=\"?a\.b\"?[^<>]*\>)");
}

TEST_P(SearchFileTaskTest, StatusIsTheLastSourcesAndReachesThePage) {
  auto& a = AddDiary("a.db");
  const std::string bytes = PatternBytes(64, 6);
  const std::string path = WriteFile("f.bin", bytes);
  ASSERT_TRUE(a.StoreFile("f-1", "bin", bytes));
  ASSERT_TRUE(AddEntry(a, {.date = "2024-04-01 10:00:00", .guid = "e1", .user = "ann",
                           .image = R"([{"guid":"f-1"}])"}));
  const DataSource missing{u"/nowhere/open.db", u"", u""};
  // The missing diary gives status 2 only when it is last; placed first, a's success afterwards
  // leaves 0.
  EXPECT_EQ(Run({Source(a), missing}, {path})->status(), 2);
  EXPECT_EQ(Run({missing, Source(a)}, {path})->status(), 0);

  // Through the core the result carries error 0, a's hit and a row count equal to the day count,
  // here one.
  ASSERT_TRUE(core_.BeginSearchFile({.sources = {missing, Source(a)}, .paths = Utf8ToWide(path)}));
  WaitIdle();
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.type, kTaskTypeSearchFile);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(HitTexts(result.searchResult), std::vector<std::string>{"2024-04-01 10:00:00 e1 ann"});
  EXPECT_EQ(result.rowCount, 1);

  ASSERT_TRUE(core_.BeginSearchFile({.sources = {Source(a), missing}, .paths = Utf8ToWide(path)}));
  WaitIdle();
  TaskResult failed;
  ASSERT_TRUE(core_.PopTaskResult(failed));
  // The failure does not drop a's hit, and a's transaction was ended, so autocommit is back on.
  EXPECT_EQ(failed.error, 2);
  EXPECT_EQ(failed.searchResult.size(), 1u);
  EXPECT_EQ(sqlite3_get_autocommit(core_.GetDatabase(a.path())), 1);
}

INSTANTIATE_TEST_SUITE_P(Diaries, SearchFileTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
