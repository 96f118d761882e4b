/*
 * Checks what AppCore hands back from finished and running tasks: the fields PopTaskResult fills
 * for each kind, results given out in slices, the extra fields of a DatabaseTask, and the output
 * texts, progress and write flags read from running jobs. Tests register their own Task subclasses
 * through task_factories, then read the core after WaitIdle or while a closed gate holds a job in
 * Run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app_core.h"
#include "core/database_task.h"
#include "core/fake_tasks_for_test.h"
#include "core/task_output_lines.h"
#include "core/task_progress.h"

namespace quorvane {
namespace {

// Spins until the core reports nothing running or queued; finished results stay held for
// PopTaskResult.
void WaitIdle(AppCore& core) {
  while (core.IsProcessing()) std::this_thread::yield();
}

// A task that finishes at once with a given status and hands out a result.
class StatusTask : public Task {
 public:
  StatusTask(TaskType type, std::int32_t status) : Task(type), status_to_set_(status) {}
  void Run(TaskManagerAbstract*) override { set_status(status_to_set_); }
  // Returning true tells the core this pop was the task's last, so it leaves the results after one
  // pop; the fixed text shows FillResult ran for every kind.
  bool FillResult(TaskResult& result) override {
    result.text = u"filled";
    return true;
  }

 private:
  std::int32_t status_to_set_;
};

TEST(TaskResultTest, TypeAndStatusAreCopiedAsEachKindsRowSays) {
  struct Case {
    TaskType type;
    std::int32_t expected_type;
    std::int32_t expected_error;
  };
  AppCore core;
  TaskFactories& factories = core.task_factories();
  // Every task sets status 5, so a 0 in the error column marks a kind whose row drops the status;
  // input emulation also reports type 0.
  const Case cases[] = {
      {kTaskTypeSearch, kTaskTypeSearch, 0},  // a failed search still reports 0
      {kTaskTypeSearchFile, kTaskTypeSearchFile, 5},
      {kTaskTypeInputEmulate, 0, 0},
      {kTaskTypeDeleteImport, kTaskTypeDeleteImport, 5},
      {kTaskTypeTrendWords, kTaskTypeTrendWords, 0},
  };
  auto make = [](TaskType type) { return std::unique_ptr<Task>(std::make_unique<StatusTask>(type, 5)); };
  factories.Register<SearchRequest>([&](SearchRequest&&) { return make(kTaskTypeSearch); });
  factories.Register<SearchFileRequest>([&](SearchFileRequest&&) { return make(kTaskTypeSearchFile); });
  factories.Register<InputEmulateRequest>([&](InputEmulateRequest&&) { return make(kTaskTypeInputEmulate); });
  factories.Register<DeleteImportRequest>([&](DeleteImportRequest&&) { return make(kTaskTypeDeleteImport); });
  factories.Register<TrendWordsRequest>([&](TrendWordsRequest&&) { return make(kTaskTypeTrendWords); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    switch (c.type) {
      case kTaskTypeSearch: ASSERT_TRUE(core.BeginSearch({})); break;
      case kTaskTypeSearchFile: ASSERT_TRUE(core.BeginSearchFile({})); break;
      case kTaskTypeInputEmulate: ASSERT_TRUE(core.BeginInputEmulate({})); break;
      case kTaskTypeDeleteImport: ASSERT_TRUE(core.BeginDeleteImport({})); break;
      default: ASSERT_TRUE(core.BeginSearchTrendWords({})); break;
    }
    WaitIdle(core);
    TaskResult result;
    ASSERT_TRUE(core.PopTaskResult(result));
    EXPECT_EQ(result.type, c.expected_type);
    EXPECT_EQ(result.error, c.expected_error);
    EXPECT_EQ(result.text, u"filled");
  }
  TaskResult untouched;
  untouched.text = u"kept";
  EXPECT_FALSE(core.PopTaskResult(untouched));
  EXPECT_EQ(untouched.text, u"kept");
}

// An attachment handed out in slices of at most 1024 characters.
class SlicedImageTask : public Task {
 public:
  explicit SlicedImageTask(std::string base64) : Task(kTaskTypeLoadImage), base64_(std::move(base64)) {}
  void Run(TaskManagerAbstract*) override {}
  bool FillResult(TaskResult& result) override {
    // For 2500 characters the slices are 1024, 1024 and 452, leaving positions 1024, 2048 and
    // 2500; an empty text yields an empty slice and true at once, since 0 >= 0.
    const std::size_t slice = std::min<std::size_t>(1024, base64_.size() - position_);
    result.base64 = base64_.substr(position_, slice);
    position_ += slice;
    result.base64Size = static_cast<std::int64_t>(base64_.size());
    result.base64Position = static_cast<std::int64_t>(position_);
    return position_ >= base64_.size();
  }

 private:
  std::string base64_;
  std::size_t position_ = 0;
};

TEST(TaskResultTest, SlicedResultStaysFirstUntilItsLastSlice) {
  AppCore core;
  core.task_factories().Register<LoadImageRequest>([](LoadImageRequest&& r) {
    const std::size_t size = r.guid == u"empty" ? 0 : 2500;
    return std::unique_ptr<Task>(std::make_unique<SlicedImageTask>(std::string(size, 'A')));
  });
  core.task_factories().Register<SearchRequest>(
      [](SearchRequest&&) { return std::unique_ptr<Task>(std::make_unique<StatusTask>(kTaskTypeSearch, 0)); });
  // One worker makes the three tasks finish in launch order, so the 2500-character image is the
  // first result and the search the last.
  core.SetThreadMax(1);
  LoadImageRequest image;
  image.guid = u"g";
  ASSERT_TRUE(core.BeginLoadImage(image));
  image.guid = u"empty";
  ASSERT_TRUE(core.BeginLoadImage(image));
  ASSERT_TRUE(core.BeginSearch({}));
  WaitIdle(core);
  ASSERT_EQ(core.GetTaskCount(), 3);

  std::string joined;
  // The task count stays 3 before each pop because the image remains the first result until the
  // pop that hands out its last slice.
  for (std::int64_t expected : {1024, 2048, 2500}) {
    EXPECT_EQ(core.GetPopTaskType(), kTaskTypeLoadImage);
    EXPECT_EQ(core.GetTaskCount(), 3);
    TaskResult result;
    ASSERT_TRUE(core.PopTaskResult(result));
    EXPECT_EQ(result.type, kTaskTypeLoadImage);
    EXPECT_EQ(result.base64Size, 2500);
    EXPECT_EQ(result.base64Position, expected);
    joined += result.base64;
  }
  EXPECT_EQ(joined, std::string(2500, 'A'));
  // An empty text goes out whole in its first pop.
  TaskResult empty;
  ASSERT_TRUE(core.PopTaskResult(empty));
  EXPECT_EQ(empty.base64Size, 0);
  EXPECT_EQ(core.GetPopTaskType(), kTaskTypeSearch);
}

// The path goes to filepath, the first and second request texts to loadAs and tag, and the status
// to error; the third text shows up nowhere.
TEST(TaskResultTest, DatabaseTaskHandsBackPathFirstRequestTextAndTag) {
  class Entry : public DatabaseTask {
   public:
    Entry() : DatabaseTask(kTaskTypeDeleteArticle, u"C:/d.db") {
      request_first_ = u"load as";
      request_second_ = u"tag";
      request_third_ = u"unused";
    }
    void Run(TaskManagerAbstract*) override { set_status(29); }
  };
  AppCore core;
  core.task_factories().Register<DeleteArticleRequest>(
      [](DeleteArticleRequest&&) { return std::unique_ptr<Task>(std::make_unique<Entry>()); });
  ASSERT_TRUE(core.SQLDeleteArticle({}));
  WaitIdle(core);
  TaskResult result;
  ASSERT_TRUE(core.PopTaskResult(result));
  EXPECT_EQ(result.type, kTaskTypeDeleteArticle);
  EXPECT_EQ(result.error, 29);
  EXPECT_EQ(result.filepath, u"C:/d.db");
  EXPECT_EQ(result.loadAs, u"load as");
  EXPECT_EQ(result.tag, u"tag");
  EXPECT_TRUE(result.text.empty());
}

// A zero total gives 0 percent whatever is complete; the 2^40 case needs complete x 100 in 64
// bits.
TEST(TaskProgressTest, PercentIsIntegerShareAndZeroWithoutTotal) {
  struct Case {
    std::int64_t total, complete, percent;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0, 7, 0}, Case{3, 1, 33}, Case{3, 3, 100},
                        Case{std::int64_t{1} << 40, std::int64_t{1} << 39, 50}}) {
    EXPECT_EQ(MakeTaskProgress(c.total, c.complete), (TaskProgress{c.total, c.complete, c.percent}));
  }
}

TEST(TaskOutputLinesTest, PopFrontTakesTheOldestLinesAndJoinsThem) {
  TaskOutputLines lines;
  // The pops then take two, none, the three left, nothing from the empty queue, and with a
  // negative count all.
  for (auto line : {u"1\n", u"2\n", u"3\n", u"4\n", u"5\n"}) lines.AppendLocked(line);
  EXPECT_EQ(lines.PopFront(2), u"1\n2\n");
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.PopFront(0), u"");
  EXPECT_EQ(lines.PopFront(10), u"3\n4\n5\n");
  EXPECT_EQ(lines.PopFront(1), u"");
  lines.AppendLocked(u"a");
  lines.AppendLocked(u"b");
  EXPECT_EQ(lines.PopFront(-1), u"ab");
}

// A job with output lines, progress and a completion flag, appended while it runs.
class JobTask : public Task {
 public:
  JobTask(TaskType type, testing_fakes::FakeTaskLog* log) : Task(type), log_(log) {}
  // Appends five lines, each under the task mutex, then sets the total, whole text and write flag
  // under one lock before logging its start, so a test that waited for the start reads all of
  // them.
  void Run(TaskManagerAbstract* core) override {
    for (auto line : {u"${Start}", u"a", u"b", u"c", u"d"}) lines_.Append(*core, line);
    {
      TaskLock lock(*core);
      total_ = 0;
      whole_text_ = u"whole";
      write_complete_ = true;
    }
    log_->Started(u"job");
    // Stays in Run until the test opens the gate or the core asks it to stop, which keeps the job
    // readable as running.
    while (!log_->WaitForGate(1) && !core->IsCancelRequested(this)) {
    }
  }
  bool FillResult(TaskResult& result) override {
    result.text = lines_.TakeAll();
    return true;
  }
  std::u16string PopOutputLines(std::int64_t count) override { return lines_.PopFront(count); }
  std::u16string CopyOutputText() const override { return whole_text_; }
  TaskProgress GetProgress() const override { return MakeTaskProgress(total_, 0); }
  bool IsWriteComplete() const override { return write_complete_; }

 private:
  testing_fakes::FakeTaskLog* log_;
  TaskOutputLines lines_;
  // 10 until Run sets it to 0, so a queued job still reports this initial total.
  std::int64_t total_ = 10;
  std::u16string whole_text_;
  bool write_complete_ = false;
};

class RunningJobTest : public ::testing::Test {
 protected:
  // Maps four job kinds to JobTask and closes the gate, so each launched job stays in Run until a
  // test opens it.
  void SetUp() override {
    TaskFactories& factories = core_.task_factories();
    factories.Register<ExportRequest>([this](ExportRequest&&) {
      return std::unique_ptr<Task>(std::make_unique<JobTask>(kTaskTypeExport, &log_));
    });
    factories.Register<DeleteImportRequest>([this](DeleteImportRequest&&) {
      return std::unique_ptr<Task>(std::make_unique<JobTask>(kTaskTypeDeleteImport, &log_));
    });
    factories.Register<WriteArticleRequest>([this](WriteArticleRequest&&) {
      return std::unique_ptr<Task>(std::make_unique<JobTask>(kTaskTypeWriteArticle, &log_));
    });
    factories.Register<SaveAttachRequest>([this](SaveAttachRequest&&) {
      return std::unique_ptr<Task>(std::make_unique<JobTask>(kTaskTypeSaveAttach, &log_));
    });
    log_.CloseGate();
  }

  // Members are destroyed in reverse order, so core_ goes first and the log outlives the tasks the
  // core stops and deletes.
  testing_fakes::FakeTaskLog log_;
  AppCore core_;
};

TEST_F(RunningJobTest, OutputLinesAreTakenFromTheRunningJobAndTheRestGoWithItsResult) {
  // With no export job the read is empty; once the job has started, a count of 2 takes the first
  // two of its five lines.
  EXPECT_EQ(core_.GetExportOutputText(2), u"");
  ASSERT_TRUE(core_.BeginExport({}));
  ASSERT_TRUE(log_.WaitForStarted(1));
  EXPECT_EQ(core_.GetExportOutputText(2), u"${Start}a");
  EXPECT_EQ(core_.GetExportOutputText(0), u"");
  EXPECT_EQ(core_.GetImportOutputText(5), u"");  // another kind
  log_.OpenGate();
  // Once the job completes, the export read ignores it and the three untaken lines come back as
  // the result text.
  WaitIdle(core_);
  EXPECT_EQ(core_.GetExportOutputText(5), u"");  // completed jobs are not read
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_EQ(result.text, u"bcd");
  EXPECT_EQ(result.error, 0);
}

TEST_F(RunningJobTest, DeleteImportTextIsCopiedWholeEveryTime) {
  // This read copies the job's whole text without removing anything, and still answers after the
  // job completes.
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"");
  ASSERT_TRUE(core_.BeginDeleteImport({}));
  ASSERT_TRUE(log_.WaitForStarted(1));
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"whole");
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"whole");
  log_.OpenGate();
  WaitIdle(core_);
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"whole");  // completed ones count here
}

TEST_F(RunningJobTest, ProgressAndWriteCompletion) {
  // With no task of either kind, progress reads as nothing left to do and the write counts as
  // complete.
  EXPECT_EQ(core_.GetSaveAttachProgress(), kNoTaskProgress);
  EXPECT_TRUE(core_.IsWriteArticleComplete());
  core_.SetThreadMax(1);
  ASSERT_TRUE(core_.BeginSaveAttach({}));
  ASSERT_TRUE(log_.WaitForStarted(1));
  // A running save with nothing to write reads 0 percent.
  EXPECT_EQ(core_.GetSaveAttachProgress(), (TaskProgress{0, 0, 0}));
  // With the one worker busy with the save, this write stays queued: its flag is still false and
  // its total is the initial 10.
  ASSERT_TRUE(core_.BeginWriteArticle({}));
  EXPECT_FALSE(core_.IsWriteArticleComplete());  // queued
  EXPECT_EQ(core_.GetWriteArticleProgress(), (TaskProgress{10, 0, 0}));  // queued, not started
  log_.OpenGate();
  WaitIdle(core_);
  EXPECT_TRUE(core_.IsWriteArticleComplete());  // only a completed one is left

  // While a write runs, its own flag answers.
  log_.CloseGate();
  ASSERT_TRUE(core_.BeginWriteArticle({}));
  // Three starts in all: the save, the first write and this one; Run set the flag before logging
  // its start.
  ASSERT_TRUE(log_.WaitForStarted(3));
  EXPECT_EQ(core_.GetRunningTaskCount(), 1);
  EXPECT_TRUE(core_.IsWriteArticleComplete());
  log_.OpenGate();
}

}  // namespace
}  // namespace quorvane
