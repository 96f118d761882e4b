// What the export does where writing can go wrong: names taken before or
// during a run, writes that fail half-way, stored files that cannot be
// copied, and a cancellation in the middle of a large copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/file_size_limit_for_test.h"
#include "export/export_dates.h"
#include "export/testing/export_diary.h"

namespace quorvane {
namespace testing {
namespace {

// The stamp text of a run that starts `seconds` from now.
std::string StampIn(int seconds) {
  // Local time now plus the offset, so it names the stamp a run starting that many seconds later
  // will take.
  const time_t at = ::time(nullptr) + seconds;
  struct tm local = {};
  ::localtime_r(&at, &local);
  return StampText({.year = local.tm_year + 1900,
                    .month = local.tm_mon + 1,
                    .day = local.tm_mday,
                    .hour = local.tm_hour,
                    .minute = local.tm_min,
                    .second = local.tm_sec,
                    .valid = true});
}

// Creates or truncates the file; a failed write is not reported here, and the tests check contents
// afterwards.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteNew(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, bytes);
}

// The names of temporary files left in a tree.
std::vector<std::string> Leftovers(const std::string& root) {
  // Temporary files carry ".~" in their names, so any such path after a run is one the export left
  // behind.
  std::vector<std::string> left;
  for (const std::string& name : Tree(root)) {
    if (name.find(".~") != std::string::npos) left.push_back(name);
  }
  return left;
}

// Parses the file with Python's json module, accepting a UTF-8 BOM, as an independent check that
// the JSON is whole. True only when the script prints ok.
bool PythonReadsJson(const std::string& file) {
  return CommandOutput("python3 -c " +
                       ShellQuote("import json,sys\n"
                                  "json.load(open(sys.argv[1], encoding='utf-8-sig'))\n"
                                  "print('ok')") +
                       " " + ShellQuote(file) + " 2>&1") == "ok\n";
}

class ExportRepairTest : public ExportDiaryTest {
 protected:
  // Waits until the temporary file of `name` appears somewhere below `root`;
  // its path.
  static std::string AwaitTemporary(const std::string& root, const std::string& name) {
    // Polls once a millisecond, up to 60000 times (about a minute), for a temporary named with
    // ".~" + name + ".".
    for (int i = 0; i < 60000; ++i) {
      for (const std::string& left : Leftovers(root)) {
        if (left.find(".~" + name + ".") != std::string::npos) return root + "/" + left;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return "";
  }
};

TEST_P(ExportRepairTest, NamesTakenBeforeTheRunAreKept) {
  AddEntry({.date = "2024-01-05 08:00:00", .text = "a"});
  AddEntry({.date = "2024-01-06 08:00:00",
            .text = "b",
            .image = R"([{"filename":"p.png","guid":"g"}])"});
  StoreFile("g", "png", "new bytes");
  const std::string out = NewOutputFolder();
  // Every stamp the runs below can take is already in use.
  for (int second = 0; second < 4; ++second) {
    // Each possible stamp gets a one-file JSON, a one-file text, the first day's file and the
    // stored file's copy, all holding "keep".
    const std::string base = out + "/velmora " + StampIn(second);
    WriteNew(base + ".json", "keep");
    WriteNew(base + ".txt", "keep");
    WriteNew(base + "/2024-01/2024-01-05.json", "keep");
    WriteNew(base + "/data/g.png", "keep");
  }
  const std::vector<std::string> before = Tree(out);

  const ExportOutcome json = Export(out, {.format = "json"});
  // A one-file run refuses a taken name outright with status 183 (kExportExists).
  EXPECT_EQ(json.status, 183);
  EXPECT_NE(json.text.find("---------- ${StartAsJson}\n- [${Fail}] ${AlreadyExists}\n\n="),
            std::string::npos)
      << json.text;
  const ExportOutcome text = Export(out, {.format = "text"});
  EXPECT_EQ(text.status, 183);
  EXPECT_NE(text.text.find("---------- ${StartAsText}\n- [${Fail}] ${AlreadyExists}\n\n="),
            std::string::npos)
      << text.text;

  const ExportOutcome days = Export(out, {.format = "json", .one_file = false});
  // Per day, the taken day file fails only its own day and the taken data/g.png only that copy.
  // The other day is still written, and the status stays 0.
  EXPECT_EQ(days.status, 0);
  EXPECT_NE(days.text.find("---------- ${StartAsJson}\n"
                           "- [${Fail}] 2024-01-05.json\n"
                           "+ 2024-01-06.json\n"
                           "  + [${Succeed}] <2024-01-06 08:00:00>\n"
                           "\n\n"
                           "---------- ${WriteAttachments}\n"
                           "  - [${Fail}] g.png (${AlreadyExists})\n\n"),
            std::string::npos)
      << days.text;
  // Every file present before the runs still holds "keep", so nothing was overwritten.
  for (const std::string& name : before) {
    if (name.back() != '/') {
      EXPECT_EQ(ScopedTempDir::ReadFile(out + "/" + name), "keep") << name;
    }
  }
  EXPECT_TRUE(Leftovers(out).empty());
}

// A name whose test fails for another reason than a missing entry (here a
// file where a folder of the path belongs) is the day's failure, not a free
// name.
TEST_P(ExportRepairTest, NameThatCannotBeTestedFailsItsDay) {
  // A plain file sits where January's month folder belongs in every possible stamp folder, so
  // lstat on the January day file fails with a component that is not a folder (kUnknown).
  // February's path is free.
  AddEntry({.date = "2024-01-05 08:00:00", .text = "a"});
  AddEntry({.date = "2024-02-05 08:00:00", .text = "b"});
  const std::string out = NewOutputFolder();
  for (int second = 0; second < 4; ++second) {
    WriteNew(out + "/velmora " + StampIn(second) + "/2024-01", "a file");
  }
  const ExportOutcome outcome = Export(out, {.format = "json", .one_file = false});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.text.find("---------- ${StartAsJson}\n"
                              "- [${Fail}] 2024-01-05.json\n"
                              "+ 2024-02-05.json\n"
                              "  + [${Succeed}] <2024-02-05 08:00:00>\n"),
            std::string::npos)
      << outcome.text;
}

// A file that would pass a size limit half-way: the run reports the failure,
// nothing appears under the name, and no temporary file is left.
TEST_P(ExportRepairTest, WriteFailingHalfWayLeavesNoFile) {
  // 300 entries of 1000 characters, one per second from 00:00:00 (i = 75 gives 00:01:15), so a
  // whole export far exceeds the 150000-byte limit.
  for (int i = 0; i < 300; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2024-01-01 00:%02d:%02d", i / 60, i % 60);
    AddEntry({.date = date, .text = std::string(1000, 'x')});
  }
  struct Case {
    const char* format;
    const char* fail_line;
  };
  // JSON indents the write-error line under its entries; text does not.
  for (const Case& c : {Case{"json", "  - [${Fail}] ${WriteError}\n"},
                        Case{"text", "- [${Fail}] ${WriteError}\n"}}) {
    SCOPED_TRACE(c.format);
    const std::string out = NewOutputFolder();
    const std::string report = folder_ / (std::string("report-") + c.format);
    // The export runs under RunWithFileSizeLimit with a 150000-byte limit. It writes its status
    // and lines to a report file that is read back below, and the returned value must be 0.
    const int child = RunWithFileSizeLimit(150000, [&] {
      const ExportOutcome outcome = Export(out, {.format = c.format});
      WriteBytes(report, std::to_string(outcome.status) + "\n" + outcome.text);
      return 0;
    });
    ASSERT_EQ(child, 0);
    const std::string text = ScopedTempDir::ReadFile(report);
    // Status 5 is kExportWriteError.
    EXPECT_EQ(text.substr(0, 2), "5\n");
    const std::size_t succeeded = [&] {
      std::size_t count = 0;
      for (std::size_t at = 0; (at = text.find("  + [${Succeed}]", at)) != std::string::npos;
           ++at) {
        ++count;
      }
      return count;
    }();
    // Some entries report success before the limit is hit, but far from all of them.
    EXPECT_GT(succeeded, 50u);
    EXPECT_LT(succeeded, 299u);
    EXPECT_NE(text.find("  - [${Fail}] <2024-01-01 00:"), std::string::npos);
    EXPECT_NE(text.find(std::string(c.fail_line) + "\n========== ${Complete}"), std::string::npos)
        << text;
    // The one file was not placed, so every entry written into it is recounted as failed (as
    // CountAsFailed does). This gives 0 succeeded and succeeded + 1 failed, the extra one being
    // the entry that hit the limit.
    EXPECT_NE(text.find("  ${Succeed}: 0 /   ${Fail}: " + std::to_string(succeeded + 1) +
                        " /   ${Exclude}: 0"),
              std::string::npos)
        << text;
    // Neither the file nor its temporary remains.
    EXPECT_TRUE(Tree(out).empty()) << Tree(out).size();
  }
}

// Per day the failure costs its day only; every file written parses.
TEST_P(ExportRepairTest, WriteFailingInOneDayKeepsTheOthers) {
  // Day 2 holds three 100000-character entries, so its file passes the 150000-byte limit on the
  // second entry. Days 1 and 3 are small.
  AddEntry({.date = "2024-01-01 08:00:00", .text = "small"});
  for (int i = 0; i < 3; ++i) {
    AddEntry({.date = "2024-01-02 08:00:0" + std::to_string(i), .text = std::string(100000, 'y')});
  }
  AddEntry({.date = "2024-01-03 08:00:00", .text = "small"});
  const std::string out = NewOutputFolder();
  const std::string report = folder_ / "report";
  ASSERT_EQ(RunWithFileSizeLimit(
                150000,
                [&] {
                  const ExportOutcome outcome = Export(out, {.format = "json", .one_file = false});
                  WriteBytes(report, std::to_string(outcome.status) + "\n" + outcome.text);
                  return 0;
                }),
            0);
  const std::string text = ScopedTempDir::ReadFile(report);
  EXPECT_EQ(text.substr(0, 2), "0\n");
  // Day 2's first entry reports success, then its day file fails, and the run goes on with day 3.
  EXPECT_NE(text.find("+ 2024-01-02.json\n"
                      "  + [${Succeed}] <2024-01-02 08:00:00>\n"
                      "  - [${Fail}] 2024-01-02.json\n\n"
                      "+ 2024-01-03.json\n"),
            std::string::npos)
      << text;
  // Days 1 and 3 make 2 succeeded. Day 2's written entry, recounted, plus the entry that hit the
  // limit make 2 failed.
  EXPECT_NE(text.find("  ${Succeed}: 2 /   ${Fail}: 2 /   ${Exclude}: 0"), std::string::npos)
      << text;
  const std::string base = out + "/" + RunName(out);
  // Only days 1 and 3 remain; day 2's file and its temporary are gone.
  EXPECT_EQ(Tree(base), (std::vector<std::string>{"2024-01/", "2024-01/2024-01-01.json",
                                                  "2024-01/2024-01-03.json"}));
  EXPECT_TRUE(PythonReadsJson(base + "2024-01/2024-01-01.json"));
  EXPECT_TRUE(PythonReadsJson(base + "2024-01/2024-01-03.json"));
}

TEST_P(ExportRepairTest, StoredFilesThatCannotBeWritten) {
  // Four attachments: one whose row has a NULL blob, a guid climbing out with "..", a type
  // containing "/", and a good one. Only the last can be copied.
  AddEntry({.date = "2024-01-05 08:00:00",
            .attach = R"([{"filename":"n","guid":"g-null"},{"filename":"e","guid":"../evil"},)"
                      R"({"filename":"s","guid":"g-slash"},{"filename":"o","guid":"g-ok"}])"});
  // Inserts the g-null row directly, with a NULL blob.
  ASSERT_TRUE(SQLExeStatement(core_, diary_->path(),
                              {{"INSERT INTO files(guid, type, size, hash, referred, blob) "
                                "VALUES('g-null', 'bin', 0, '', 1, NULL);",
                                {}}},
                              true));
  StoreFile("../evil", "txt", "evil");
  StoreFile("g-slash", "x/y", "slash");
  StoreFile("g-ok", "txt", "fine");
  const std::string out = NewOutputFolder();
  const ExportOutcome outcome = Export(out, {.format = "json"});
  // A copy that cannot be made ends the run with 29 (kExportFileError).
  EXPECT_EQ(outcome.status, 29);
  // The failures and the success appear in guid order.
  EXPECT_NE(outcome.text.find("---------- ${WriteAttachments}\n"
                              "  - [${Fail}] ../evil.txt\n"
                              "  - [${Fail}] g-null.bin\n"
                              "  + [${Succeed}] g-ok.txt\n"
                              "  - [${Fail}] g-slash.x/y\n\n"),
            std::string::npos)
      << outcome.text;
  const std::string stem = RunName(out, ".json");
  const std::string folder = stem.substr(0, stem.size() - 5) + "/";
  EXPECT_EQ(Tree(out), (std::vector<std::string>{stem, folder, folder + "g-ok.txt"}));
  // The ".." guid must produce no file outside the attachment folder.
  EXPECT_FALSE(std::filesystem::exists(out + "/evil.txt"));
}

// A large copy cut by cancellation leaves no file; the JSON placed before
// the copies stays whole.
TEST_P(ExportRepairTest, CancelInsideALargeAttachment) {
  // A stored file of 24 << 20 (25165824) bytes keeps the copy running long enough to cancel while
  // its temporary exists.
  AddEntry({.date = "2024-01-05 08:00:00", .attach = R"([{"filename":"big","guid":"g-big"}])"});
  StoreFile("g-big", "bin", PatternBytes(24 << 20, 9));
  const std::string out = NewOutputFolder();
  ASSERT_TRUE(Launch(out, {.format = "json"}));
  // Cancels only once the copy's temporary has appeared, so the cancellation lands inside the
  // copy.
  ASSERT_FALSE(AwaitTemporary(out, "g-big.bin").empty());
  core_.ExitExport();
  WaitIdle();
  TaskResult result;
  EXPECT_FALSE(core_.PopTaskResult(result));  // a cancelled task keeps no result
  const std::string name = RunName(out, ".json");
  ASSERT_FALSE(name.empty());
  // The JSON placed before the copies must still parse.
  EXPECT_TRUE(PythonReadsJson(out + "/" + name));
  const std::string folder = name.substr(0, name.size() - 5) + "/";
  // Only the JSON and an empty attachment folder remain; the cut copy's temporary is gone.
  EXPECT_EQ(Tree(out), (std::vector<std::string>{name, folder}));
}

// A name taken while the stored file is being copied keeps its file.
TEST_P(ExportRepairTest, NameTakenDuringACopyKeepsItsFile) {
  AddEntry({.date = "2024-01-05 08:00:00", .attach = R"([{"filename":"big","guid":"g-big"}])"});
  StoreFile("g-big", "bin", PatternBytes(24 << 20, 9));
  // The copy may be placed before the test can take its name, so the race gets up to three tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string out = NewOutputFolder();
    ASSERT_TRUE(Launch(out, {.format = "json", .one_file = false}));
    const std::string data = AwaitTemporary(out, "g-big.bin");
    ASSERT_FALSE(data.empty());
    const std::string target = std::filesystem::path(data).parent_path().string() + "/g-big.bin";
    // O_EXCL takes the name only if nothing holds it yet, as another program might while the
    // export copies.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {  // the copy was placed first: try again
      Pop();
      continue;
    }
    EXPECT_EQ(::write(fd, "mine", 4), 4);
    ::close(fd);
    const ExportOutcome outcome = Pop();
    // Per day, a name taken during the copy fails that copy only, and the status stays 0.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.text.find("  - [${Fail}] g-big.bin (${AlreadyExists})\n"), std::string::npos)
        << outcome.text;
    // The export must leave the test's file as it was.
    EXPECT_EQ(ScopedTempDir::ReadFile(target), "mine");
    EXPECT_TRUE(Leftovers(out).empty());
    return;
  }
  GTEST_SKIP() << "every copy finished before the name could be taken";
}

INSTANTIATE_TEST_SUITE_P(Diaries, ExportRepairTest,
                         ::testing::Values(ExportDiaryKind::kPlain, ExportDiaryKind::kEncrypted),
                         ExportDiaryKindName);

}  // namespace
}  // namespace testing
}  // namespace quorvane
