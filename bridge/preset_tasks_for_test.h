// Test helpers for the task functions of the page: task kinds whose results
// are preset by the test, a launcher by type number for script rows, and a
// clock that moves on as it is read.
#ifndef VELMORA_BRIDGE_PRESET_TASKS_FOR_TEST_H_
#define VELMORA_BRIDGE_PRESET_TASKS_FOR_TEST_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_core.h"
#include "core/task.h"
#include "core/task_output_lines.h"
#include "core/task_requests.h"
#include "core/task_result.h"
#include "platform/clock.h"

namespace quorvane::testing_presets {

// What a preset task of one kind does and hands out.
struct Preset {
  std::int32_t status = 0;
  // Fills the result (the core writes "type" and "error" itself).
  std::function<void(TaskResult&)> fill{};
  TaskProgress progress{};
  // Lines it holds as output, for the output-text functions.
  std::vector<std::u16string> output_lines{};
  // While set and true the task keeps running (it stops when cancelled).
  std::shared_ptr<std::atomic<bool>> hold{};
};

class PresetTask : public Task {
 public:
  PresetTask(TaskType type, Preset preset, TaskKey key) : Task(type), preset_(std::move(preset)), key_(std::move(key)) {
    for (std::u16string& line : preset_.output_lines) lines_.AppendLocked(line);
  }

  void Run(TaskManagerAbstract* core) override {
    while (preset_.hold && preset_.hold->load() && !core->IsCancelRequested(this)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    set_status(preset_.status);
  }
  bool FillResult(TaskResult& result) override {
    if (preset_.fill) preset_.fill(result);
    return true;
  }
  TaskKey Key() const override { return key_; }
  TaskProgress GetProgress() const override { return preset_.progress; }
  std::u16string PopOutputLines(std::int64_t count) override { return lines_.PopFront(count); }
  std::u16string CopyOutputText() const override {
    TaskOutputLines copy = lines_;
    return copy.TakeAll();
  }

 private:
  Preset preset_;
  TaskKey key_;
  TaskOutputLines lines_;
};

// The presets by type number; a kind without one runs and hands out nothing.
using PresetTable = std::map<std::int32_t, Preset>;

template <typename Request>
void RegisterPreset(AppCore& core, const PresetTable* presets, std::function<TaskKey(const Request&)> key = {}) {
  core.task_factories().Register<Request>([presets, key](Request&& request) {
    auto found = presets->find(Request::kType);
    Preset preset = found != presets->end() ? found->second : Preset{};
    return std::unique_ptr<Task>(
        std::make_unique<PresetTask>(Request::kType, std::move(preset), key ? key(request) : TaskKey{}));
  });
}

// Preset kinds for every task type, keyed as the real kinds are keyed.
inline void RegisterPresetKinds(AppCore& core, const PresetTable* presets) {
  RegisterPreset<WriteArticleRequest>(core, presets);
  RegisterPreset<SaveAttachRequest>(core, presets);
  RegisterPreset<LoadTextFileRequest>(core, presets, [](const LoadTextFileRequest& r) { return TaskKey{.text = r.path}; });
  RegisterPreset<LoadLogRequest>(core, presets, [](const LoadLogRequest& r) {
    return TaskKey{.text = r.path, .year = r.year, .month = r.month, .day = r.day};
  });
  RegisterPreset<LoadImageRequest>(core, presets, [](const LoadImageRequest& r) {
    return TaskKey{.text = r.guid, .second_text = r.user_name};
  });
  RegisterPreset<DeleteArticleRequest>(core, presets);
  RegisterPreset<SearchRequest>(core, presets);
  RegisterPreset<SearchFileRequest>(core, presets);
  RegisterPreset<DownloadJsonRequest>(core, presets);
  RegisterPreset<InputEmulateRequest>(core, presets);
  RegisterPreset<AutoCompleteRequest>(core, presets);
  RegisterPreset<RelatedWordsRequest>(core, presets, [](const RelatedWordsRequest& r) { return TaskKey{.text = r.query}; });
  RegisterPreset<UserProfileRequest>(core, presets);
  RegisterPreset<TrendWordsRequest>(core, presets);
  RegisterPreset<WordGraphRequest>(core, presets, [](const WordGraphRequest& r) { return TaskKey{.text = r.key}; });
  RegisterPreset<RecentTagsRequest>(core, presets, [](const RecentTagsRequest& r) { return TaskKey{.text = r.key}; });
  RegisterPreset<RescueUserEnumerationRequest>(core, presets);
  RegisterPreset<ImportAnalysisRequest>(core, presets);
  RegisterPreset<ImportExecuteRequest>(core, presets);
  RegisterPreset<DeleteImportRequest>(core, presets);
  RegisterPreset<ExportRequest>(core, presets);
  RegisterPreset<SearchWordRequest>(core, presets, [](const SearchWordRequest& r) { return TaskKey{.text = r.key}; });
  RegisterPreset<GetArticleCategoryRequest>(core, presets,
                                            [](const GetArticleCategoryRequest& r) { return TaskKey{.text = r.key}; });
}

// A request of the kind with one field set.
template <typename Request, typename Field, typename Value>
Request RequestWith(Field Request::*field, Value value) {
  Request request;
  request.*field = std::move(value);
  return request;
}

// Launches a task of `type` through its AppCore launcher; `key` goes where
// the kind keeps its key (the path, query or key text).
inline bool LaunchKind(AppCore& core, std::int32_t type, const std::u16string& key = {}) {
  switch (type) {
    case kTaskTypeWriteArticle: return core.BeginWriteArticle(RequestWith(&WriteArticleRequest::path, key));
    case kTaskTypeSaveAttach: return core.BeginSaveAttach(RequestWith(&SaveAttachRequest::path, key));
    case kTaskTypeLoadTextFile: return core.BeginLoadTextFile(RequestWith(&LoadTextFileRequest::path, key));
    case kTaskTypeLoadLog: return core.BeginLoadLog(RequestWith(&LoadLogRequest::path, key));
    case kTaskTypeLoadImage: return core.BeginLoadImage(RequestWith(&LoadImageRequest::guid, key));
    case kTaskTypeDeleteArticle: return core.SQLDeleteArticle(RequestWith(&DeleteArticleRequest::path, key));
    case kTaskTypeSearch: return core.BeginSearch(SearchRequest());
    case kTaskTypeSearchFile: return core.BeginSearchFile(SearchFileRequest());
    case kTaskTypeDownloadJson: return core.BeginDownloadJson(DownloadJsonRequest());
    case kTaskTypeInputEmulate: return core.BeginInputEmulate(InputEmulateRequest());
    case kTaskTypeAutoComplete: return core.BeginSearchAutoComplete(AutoCompleteRequest());
    case kTaskTypeRelatedWords: return core.BeginSearchRelatedWords(RequestWith(&RelatedWordsRequest::query, key));
    case kTaskTypeUserProfile: return core.BeginUserProfile(UserProfileRequest());
    case kTaskTypeTrendWords: return core.BeginSearchTrendWords(TrendWordsRequest());
    case kTaskTypeWordGraph: return core.BeginSearchWordGraph(RequestWith(&WordGraphRequest::key, key));
    case kTaskTypeRecentTags: return core.BeginSearchRecentTags(RequestWith(&RecentTagsRequest::key, key));
    case kTaskTypeRescueUserEnumeration: return core.BeginRescueUserEnumeration(RescueUserEnumerationRequest());
    case kTaskTypeImportAnalysis: return core.BeginImportAnalysis(ImportAnalysisRequest());
    case kTaskTypeImportExecute: return core.BeginImportExecute(ImportExecuteRequest());
    case kTaskTypeDeleteImport: return core.BeginDeleteImport(DeleteImportRequest());
    case kTaskTypeExport: return core.BeginExport(ExportRequest());
    case kTaskTypeSearchWord: return core.BeginSearchWord(RequestWith(&SearchWordRequest::key, key));
    case kTaskTypeGetArticleCategory:
      return core.BeginGetArticleCategory(RequestWith(&GetArticleCategoryRequest::key, key));
    default: return false;
  }
}

// Moves on by one millisecond every `reads_per_step` readings, so a slice
// converts a known handful of entries.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(std::uint64_t reads_per_step) : reads_per_step_(reads_per_step) {}
  std::uint64_t NowMilliseconds() const override { return 1000 + reads_++ / reads_per_step_; }
  unsigned StartTimer(unsigned /*interval_ms*/, std::function<void()> /*tick*/) override { return 1; }
  void StopTimer(unsigned /*id*/) override {}
  std::uint64_t reads() const { return reads_; }

 private:
  const std::uint64_t reads_per_step_;
  mutable std::uint64_t reads_ = 0;
};

// Polls `done` (up to a generous bound, so that a fault fails instead of
// hanging).
inline bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 30000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace quorvane::testing_presets

#endif  // VELMORA_BRIDGE_PRESET_TASKS_FOR_TEST_H_
