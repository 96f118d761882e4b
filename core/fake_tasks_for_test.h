// Small fake task kinds for the task-machinery tests: each records when it
// runs, can be held at a gate until the test opens it, and answers
// cancellation as the test chooses.
#ifndef VELMORA_CORE_FAKE_TASKS_FOR_TEST_H_
#define VELMORA_CORE_FAKE_TASKS_FOR_TEST_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_core.h"
#include "core/database_task.h"
#include "core/task.h"
#include "core/task_manager_abstract.h"
#include "core/task_output_lines.h"
#include "core/task_result.h"

namespace quorvane::testing_fakes {

// Shared by a test and its fake tasks.
class FakeTaskLog {
 public:
  void OpenGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gate_open_ = true;
    changed_.notify_all();
  }
  void CloseGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    gate_open_ = false;
  }

  // Waits up to `timeout_ms` for the gate; true when it is open.
  bool WaitForGate(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return gate_open_; });
  }

  void Started(const std::u16string& label) {
    std::lock_guard<std::mutex> lock(mutex_);
    started_.push_back(label);
    ++running_;
    if (running_ > max_running_) max_running_ = running_;
    changed_.notify_all();
  }
  void Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    ++finished_;
    changed_.notify_all();
  }
  void Destroyed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++destroyed_;
  }

  std::vector<std::u16string> started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }
  int max_running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_running_;
  }
  int running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }
  int finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
  }
  int destroyed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return destroyed_;
  }

  // Waits (up to a generous bound, so that a fault fails instead of hanging)
  // until `count` tasks have started.
  bool WaitForStarted(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return started_.size() >= count; });
  }
  bool WaitForFinished(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return finished_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool gate_open_ = true;
  std::vector<std::u16string> started_;
  int running_ = 0;
  int max_running_ = 0;
  int finished_ = 0;
  int destroyed_ = 0;
};

// How a fake task behaves once it runs.
struct FakeBehavior {
  // Steps of work after the gate opened (each a short sleep).
  int work_steps = 0;
  // Steps it keeps working after it saw the stop request.
  int steps_to_notice = 0;
  std::int32_t status = 0;
  // Waits for the gate whatever is asked of it.
  bool ignores_cancel = false;
};

template <typename Base>
class FakeTaskOf : public Base {
 public:
  template <typename... BaseArgs>
  FakeTaskOf(FakeTaskLog* log, std::u16string label, TaskKey key, FakeBehavior behavior,
             BaseArgs&&... base_args)
      : Base(std::forward<BaseArgs>(base_args)...),
        log_(log),
        label_(std::move(label)),
        key_(std::move(key)),
        behavior_(behavior) {}
  ~FakeTaskOf() override { log_->Destroyed(); }

  void Run(TaskManagerAbstract* core) override {
    log_->Started(label_);
    bool stop = false;
    while (!log_->WaitForGate(1)) {
      if (!behavior_.ignores_cancel && core->IsCancelRequested(this)) {
        stop = true;
        break;
      }
    }
    for (int i = 0; i < behavior_.work_steps && !stop; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      stop = core->IsCancelRequested(this);
    }
    if (stop) {
      for (int i = 0; i < behavior_.steps_to_notice; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    this->set_status(behavior_.status);
    log_->Finished();
  }

  bool FillResult(TaskResult& result) override {
    result.text = label_;
    return true;
  }

  TaskKey Key() const override { return key_; }

  const std::u16string& label() const { return label_; }
  void SetPriorityForTest(bool priority) { this->set_priority(priority); }

 private:
  FakeTaskLog* log_;
  std::u16string label_;
  TaskKey key_;
  FakeBehavior behavior_;
};

// A fake of any kind on the plain Task base.
class FakeTask : public FakeTaskOf<Task> {
 public:
  FakeTask(TaskType type, FakeTaskLog* log, std::u16string label, TaskKey key = {},
           FakeBehavior behavior = {})
      : FakeTaskOf<Task>(log, std::move(label), std::move(key), behavior, type) {}
};

// Registers fakes for every kind on `core`: each labelled by a text of its
// request and keyed as the real kind is keyed.
inline void RegisterFakeKinds(AppCore& core, FakeTaskLog* log, FakeBehavior behavior = {}) {
  TaskFactories& factories = core.task_factories();
  auto plain = [log, behavior](TaskType type, std::u16string label, TaskKey key = {}) {
    return std::unique_ptr<Task>(
        std::make_unique<FakeTask>(type, log, std::move(label), std::move(key), behavior));
  };
  factories.Register<WriteArticleRequest>([plain](WriteArticleRequest&& r) {
    return plain(kTaskTypeWriteArticle, r.tag);
  });
  factories.Register<SaveAttachRequest>([plain](SaveAttachRequest&& r) {
    return plain(kTaskTypeSaveAttach, r.guid);
  });
  factories.Register<LoadTextFileRequest>([plain](LoadTextFileRequest&& r) {
    return plain(kTaskTypeLoadTextFile, r.tag, {.text = r.path});
  });
  factories.Register<LoadImageRequest>([plain](LoadImageRequest&& r) {
    return plain(kTaskTypeLoadImage, r.text, {.text = r.guid, .second_text = r.user_name});
  });
  factories.Register<SearchRequest>([plain](SearchRequest&& r) {
    return plain(kTaskTypeSearch, std::u16string(r.statement.begin(), r.statement.end()));
  });
  factories.Register<SearchFileRequest>([plain](SearchFileRequest&& r) {
    return plain(kTaskTypeSearchFile, r.paths);
  });
  factories.Register<UserProfileRequest>([plain](UserProfileRequest&& r) {
    return plain(kTaskTypeUserProfile, r.path);
  });
  factories.Register<WordGraphRequest>([plain](WordGraphRequest&& r) {
    return plain(kTaskTypeWordGraph, r.text, {.text = r.key});
  });
  factories.Register<RelatedWordsRequest>([plain](RelatedWordsRequest&& r) {
    return plain(kTaskTypeRelatedWords, std::u16string(r.text.begin(), r.text.end()),
                 {.text = r.query});
  });
  factories.Register<InputEmulateRequest>([plain](InputEmulateRequest&&) {
    return plain(kTaskTypeInputEmulate, u"input");
  });
  factories.Register<DeleteImportRequest>([plain](DeleteImportRequest&& r) {
    return plain(kTaskTypeDeleteImport, r.import_value);
  });
}

// A fake entry-loading task: a database task keyed by its day, with a tag.
class FakeLoadLogTask : public FakeTaskOf<DatabaseTask> {
 public:
  FakeLoadLogTask(FakeTaskLog* log, LoadLogRequest request, FakeBehavior behavior = {})
      : FakeTaskOf<DatabaseTask>(log, request.tag,
                                 {.text = request.path,
                                  .year = request.year,
                                  .month = request.month,
                                  .day = request.day},
                                 behavior, kTaskTypeLoadLog, request.path) {
    request_second_ = request.tag;
  }
};

inline void RegisterFakeLoadLog(AppCore& core, FakeTaskLog* log, FakeBehavior behavior = {}) {
  core.task_factories().Register<LoadLogRequest>([log, behavior](LoadLogRequest&& r) {
    return std::unique_ptr<Task>(std::make_unique<FakeLoadLogTask>(log, std::move(r), behavior));
  });
}

}  // namespace quorvane::testing_fakes

#endif  // VELMORA_CORE_FAKE_TASKS_FOR_TEST_H_
