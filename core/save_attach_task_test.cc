/*
 * Tests the background attachment save in two ways, on a plain and on an encrypted diary. Some
 * tests go through AppCore: they start saves with BeginSaveAttach, wait until the core is idle,
 * then read the polled progress and the popped results. Others construct a SaveAttachTask directly
 * and run it on the test's thread through RecordingCore, which records the progress seen at each
 * stop check and can ask the task to stop. The last two tests check SaveAttachTurns on its own:
 * places are served in the order they were taken, and a waiter that gives up frees its place for
 * the next one.
 */
#include "core/save_attach_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/md5.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/attachment_task_kinds.h"
#include "core/save_attach_turns.h"
#include "core/testing/forwarding_core.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace {

using testing::OpenSslMd5Hex;
using testing::PatternBytes;
using testing::StoredFilesDiary;

// Spins with yield until the core has no queued or running task, so the results and files checked
// afterwards are final.
void WaitIdle(AppCore& core) {
  while (core.IsProcessing()) std::this_thread::yield();
}

// Sorted so that comparisons do not depend on the order in which the directory is iterated.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The AppCore as a task sees it, except that every stop test records the
// task's progress and may answer "stop". Runs a task on the test's thread.
class RecordingCore : public testing::ForwardingCore {
 public:
  explicit RecordingCore(AppCore& core) : ForwardingCore(core) {}

  // By default the task is never asked to stop.
  std::function<bool(const TaskProgress&)> stop_when = [](const TaskProgress&) { return false; };
  std::vector<TaskProgress> seen;

  // A progress equal to the last one recorded is not pushed again, so repeated stop checks at the
  // same point leave one entry. A null task has no progress to record and is passed straight to
  // the real core.
  bool IsCancelRequested(Task* task) override {
    if (task == nullptr) return core().IsCancelRequested(nullptr);
    const TaskProgress progress = task->GetProgress();
    if (seen.empty() || !(seen.back() == progress)) seen.push_back(progress);
    return stop_when(progress);
  }
};

// The parameter is empty for the plain diary and non-empty for the encrypted one.
class SaveAttachTaskTest : public ::testing::TestWithParam<std::u16string> {
 protected:
  void SetUp() override {
    // The attachment task kinds must be registered before BeginSaveAttach can create a save task.
    RegisterAttachmentTaskKinds(core_.task_factories());
    ASSERT_TRUE(diary_.created());
  }

  SaveAttachRequest Request(const std::string& guid, const std::string& destination) {
    SaveAttachRequest request;
    request.path = diary_.path();
    request.guid = Utf8ToWide(guid);
    request.destination = Utf8ToWide(destination);
    return request;
  }

  std::vector<TaskResult> PopAll() {
    std::vector<TaskResult> results;
    // The result is reset after each pop, so no field of one result can carry into the next.
    for (TaskResult result; core_.PopTaskResult(result); result = TaskResult{}) {
      results.push_back(result);
    }
    return results;
  }

  // Declaration order matters: diary_ is built from core_ and folder_, so both must exist first,
  // and it is destroyed before them.
  ScopedTempDir folder_;
  AppCore core_;
  StoredFilesDiary diary_{core_, folder_, GetParam()};
};

TEST_P(SaveAttachTaskTest, AMultiMegabyteAttachmentIsSavedWithItsDigest) {
  // 5 MiB plus 7 bytes, so the last piece is shorter than the others.
  const std::string bytes = PatternBytes(5 * 1024 * 1024 + 7);
  ASSERT_TRUE(diary_.StoreFile("{big}", "video/mp4", bytes));
  const std::string destination = folder_ / "big.mp4";

  ASSERT_TRUE(core_.BeginSaveAttach(Request("{big}", destination)));
  WaitIdle(core_);
  const TaskProgress done = core_.GetSaveAttachProgress();
  EXPECT_EQ(done.total, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(done.complete, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(done.percent, 100);

  const std::vector<TaskResult> results = PopAll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].type, kTaskTypeSaveAttach);
  EXPECT_EQ(results[0].error, 0);
  EXPECT_EQ(results[0].filepath, diary_.path());
  EXPECT_TRUE(ScopedTempDir::ReadFile(destination) == bytes);
  Md5 md5;
  const char* digest = md5.DigestFile(destination);
  ASSERT_NE(digest, nullptr);
  EXPECT_EQ(std::string(digest), OpenSslMd5Hex(bytes));
  // Once its result has been popped, the save no longer reports any progress.
  EXPECT_EQ(core_.GetSaveAttachProgress(), kNoTaskProgress);
}

// With 25000 bytes, the pieces seen are 10000, 10000 and 5000. After the first piece the progress
// is {25000, 10000, 40}, since 10000*100/25000 = 40. The first entry {0, 0, 0} is the check made
// before the total is known. No turns are passed, so the task copies without waiting in line.
TEST_P(SaveAttachTaskTest, ProgressPassesEachPiece) {
  ASSERT_TRUE(diary_.StoreFile("{p}", "image/png", PatternBytes(25000)));
  SaveAttachTask task(Request("{p}", folder_ / "p.png"), nullptr);
  EXPECT_EQ(task.GetProgress(), (TaskProgress{0, 0, 0}));
  RecordingCore recording(core_);
  task.Run(&recording);
  EXPECT_EQ(task.status(), 0);
  const std::vector<TaskProgress> expected = {
      {0, 0, 0}, {25000, 10000, 40}, {25000, 20000, 80}, {25000, 25000, 100}};
  EXPECT_EQ(recording.seen, expected);
}

TEST_P(SaveAttachTaskTest, ACancelDuringTheCopyLeavesNoPartialFile) {
  ASSERT_TRUE(diary_.StoreFile("{c}", "image/png", PatternBytes(3 * 1024 * 1024)));
  const std::string out_folder = folder_ / "out";
  ASSERT_TRUE(std::filesystem::create_directory(out_folder));

  // Stopped once the first piece is on disk.
  SaveAttachTask fresh(Request("{c}", out_folder + "/c.png"), nullptr);
  RecordingCore recording(core_);
  // The first stop check after a piece is written returns true, so the copy ends after exactly
  // 10000 bytes.
  recording.stop_when = [](const TaskProgress& progress) { return progress.complete > 0; };
  fresh.Run(&recording);
  EXPECT_EQ(fresh.status(), 29);
  EXPECT_EQ(recording.seen.back().complete, 10000);
  // Not even a temporary file may remain in the folder.
  EXPECT_TRUE(FolderNames(out_folder).empty());

  // An existing destination stays as it was.
  const std::string existing = out_folder + "/old.png";
  ASSERT_TRUE(std::filesystem::copy_file(diary_.file(), existing));
  const std::string before = ScopedTempDir::ReadFile(existing);
  // The same recording core is reused here, so this save also stops after its first piece.
  SaveAttachTask over(Request("{c}", existing), nullptr);
  over.Run(&recording);
  EXPECT_EQ(over.status(), 29);
  EXPECT_TRUE(ScopedTempDir::ReadFile(existing) == before);
  EXPECT_EQ(FolderNames(out_folder), std::vector<std::string>{"old.png"});
}

TEST_P(SaveAttachTaskTest, CancelledSavesOfTheCoreLeaveNoFileAndNoResult) {
  ASSERT_TRUE(diary_.StoreFile("{c}", "image/png", PatternBytes(4 * 1024 * 1024)));
  const std::string out_folder = folder_ / "out";
  ASSERT_TRUE(std::filesystem::create_directory(out_folder));
  // Three 4 MiB saves are queued together, so some are still waiting or copying when the cancel
  // arrives.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(core_.BeginSaveAttach(Request("{c}", out_folder + "/" + std::to_string(i))));
  }
  EXPECT_FALSE(core_.CancelSaveAttach());
  WaitIdle(core_);
  // A save that finished before the cancel keeps its result and its file;
  // every other left nothing behind.
  const std::vector<TaskResult> results = PopAll();
  const std::vector<std::string> names = FolderNames(out_folder);
  // Each popped result matches exactly one file, and every file left behind is complete.
  EXPECT_EQ(names.size(), results.size());
  for (const std::string& name : names) {
    EXPECT_EQ(std::filesystem::file_size(out_folder + "/" + name), 4u * 1024 * 1024);
  }
}

TEST_P(SaveAttachTaskTest, SavesStartedTogetherAllFinish) {
  // The same four saves are run under thread limit 1 and then 0. The guids include the limit, so
  // the second round stores new rows. The seed argument of PatternBytes gives each file different
  // content.
  for (std::uint32_t limit : {1u, 0u}) {
    SCOPED_TRACE(limit);
    core_.SetThreadMax(limit);
    std::vector<std::string> contents;
    for (int i = 0; i < 4; ++i) {
      contents.push_back(PatternBytes(30000 + static_cast<std::size_t>(i), limit * 10 + i));
      const std::string guid = "{s" + std::to_string(limit) + std::to_string(i) + "}";
      ASSERT_TRUE(diary_.StoreFile(guid, "image/png", contents.back()));
    }
    for (int i = 0; i < 4; ++i) {
      const std::string guid = "{s" + std::to_string(limit) + std::to_string(i) + "}";
      ASSERT_TRUE(core_.BeginSaveAttach(Request(guid, folder_ / (guid + ".png"))));
    }
    WaitIdle(core_);
    const std::vector<TaskResult> results = PopAll();
    ASSERT_EQ(results.size(), 4u);
    // Under either limit, none of the saves started together may wait on another forever.
    for (const TaskResult& result : results) EXPECT_EQ(result.error, 0);
    for (int i = 0; i < 4; ++i) {
      const std::string guid = "{s" + std::to_string(limit) + std::to_string(i) + "}";
      EXPECT_TRUE(ScopedTempDir::ReadFile(folder_ / (guid + ".png")) == contents[i]);
    }
  }
}

TEST_P(SaveAttachTaskTest, FailuresReportTheirCodesAndLeaveNoFile) {
  ASSERT_TRUE(diary_.StoreFile("{a}", "text/plain", "a"));
  struct Case {
    const char* label;
    std::u16string path;
    std::string guid;
    std::string destination;
    std::int32_t status;
  };
  // Only the closed diary gives 2; the missing row and both unwritable destinations give 29.
  const std::vector<Case> cases = {
      {"no row with the guid", diary_.path(), "{nobody}", folder_ / "none.txt", 29},
      {"the diary is not open", u"/not/open.db", "{a}", folder_ / "closed.txt", 2},
      {"the destination folder is missing", diary_.path(), "{a}", folder_ / "no/such.txt", 29},
      {"the destination is a folder", diary_.path(), "{a}", folder_.path(), 29},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    SaveAttachRequest request = Request(test.guid, test.destination);
    request.path = test.path;
    ASSERT_TRUE(core_.BeginSaveAttach(std::move(request)));
    WaitIdle(core_);
    const std::vector<TaskResult> results = PopAll();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error, test.status);
  }
  // An encrypted diary's log has a name of its own.
  std::vector<std::string> diary_only = {"diary.db", "diary.db-shm",
                                         GetParam().empty() ? "diary.db-wal" : "diary.db-cipherwal"};
  std::sort(diary_only.begin(), diary_only.end());
  EXPECT_EQ(FolderNames(folder_.path()), diary_only);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, SaveAttachTaskTest,
                         ::testing::Values(std::u16string(), std::u16string(u"pass word")),
                         [](const ::testing::TestParamInfo<std::u16string>& param_info) {
                           return param_info.param.empty() ? "Plain" : "Encrypted";
                         });

// All four places are taken before any thread starts.
TEST(SaveAttachTurnsTest, TurnsComeInTheOrderOfThePlaces) {
  SaveAttachTurns turns;
  std::vector<std::uint64_t> places;
  for (int i = 0; i < 4; ++i) places.push_back(turns.Join());
  std::mutex mutex;
  std::vector<std::uint64_t> order;
  std::vector<std::thread> threads;
  // Started last place first: the line, not the threads, decides.
  for (auto it = places.rbegin(); it != places.rend(); ++it) {
    // Threads start from the last place, so the recorded order can match `places` only if
    // WaitForTurn enforces the line.
    threads.emplace_back([&, place = *it] {
      EXPECT_TRUE(turns.WaitForTurn(place, nullptr));
      {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(place);
      }
      turns.Leave(place);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(order, places);
}

TEST(SaveAttachTurnsTest, AWaiterThatStopsGivesUpItsPlace) {
  SaveAttachTurns turns;
  const std::uint64_t first = turns.Join();
  const std::uint64_t second = turns.Join();
  const std::uint64_t third = turns.Join();
  // `first` is still at the head of the line, so the stop that answers true ends this wait with
  // false.
  EXPECT_FALSE(turns.WaitForTurn(second, [] { return true; }));
  turns.Leave(second);
  // `third` becomes first only after both `second` and `first` have left; a place left in the line
  // would block this thread forever.
  std::thread waiter([&] {
    EXPECT_TRUE(turns.WaitForTurn(third, nullptr));
    turns.Leave(third);
  });
  turns.Leave(first);
  waiter.join();
}

}  // namespace
}  // namespace quorvane
