// The task launchers and the Exit and Cancel operations of AppCore.
#include <exception>
#include <utility>

#include "core/app_core.h"

namespace quorvane {

// Builds the task of one request through its registered factory; both callers hold the task mutex.
// An exception from the factory, no task, or a task whose type is not Request::kType all give
// null, which the launchers turn into false. The priority stored on the task comes from
// TaskPriorityFlag with the kind and the argument.
template <typename Request>
std::unique_ptr<Task> AppCore::MakeTaskLocked(Request request, bool priority_argument) {
  std::unique_ptr<Task> task;
  try {
    task = factories_.Make(std::move(request));
  } catch (const std::exception&) {
    return nullptr;  // a launch that cannot build its task answers false
  }
  if (task == nullptr || task->type() != Request::kType) return nullptr;
  task->set_priority(TaskPriorityFlag(Request::kType, priority_argument));
  return task;
}

template <typename Request>
bool AppCore::LaunchTask(Request request, bool priority_argument, bool by_priority) {
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    // The lock covers only building and queueing. StartPendingTasks takes the task mutex itself,
    // so it runs after this block ends.
    std::unique_ptr<Task> task = MakeTaskLocked(std::move(request), priority_argument);
    if (task == nullptr) return false;
    // by_priority picks Enqueue, which is given the priority flag, over Append, which is not given
    // it.
    if (by_priority) {
      tasks_.Enqueue(std::move(task), priority_argument);
    } else {
      tasks_.Append(std::move(task));
    }
  }
  StartPendingTasks();
  // True once queued, even if no thread could start now; the task waits for a later scheduling
  // pass.
  return true;
}

// A request whose task already exists is served by that task: a completed
// one holds the result, a running one that is not cancelled will; a queued
// one moves to the very front when this request asks for priority.
template <typename Request>
bool AppCore::LaunchOrFindTask(Request request, const TaskKey& key, bool priority) {
  {
    std::lock_guard<std::mutex> lock(task_mutex_);
    const TaskMatch same = OfTypeWithKey(Request::kType, key);
    if (TaskLists::FindFirst(tasks_.completed(), same) != tasks_.completed().end()) return true;
    // A cancelled running task is deleted by its worker instead of filing a result, so it does not
    // count here and a fresh task is built.
    const TaskMatch running_same = [&](const Task& task) {
      return same(task) && !task.IsCancelled();
    };
    if (TaskLists::FindFirst(tasks_.running(), running_same) != tasks_.running().end()) return true;
    // Example: two text-file loads of one path. The second finds the first still queued, moves it
    // to the front only if the second asks for priority, and builds nothing.
    if (auto queued = TaskLists::FindFirst(tasks_.queued(), same); queued != tasks_.queued().end()) {
      if (priority) tasks_.MoveToFront(queued);
    } else {
      std::unique_ptr<Task> task = MakeTaskLocked(std::move(request), priority);
      if (task == nullptr) return false;
      tasks_.Enqueue(std::move(task), priority);
    }
  }
  StartPendingTasks();
  return true;
}

void AppCore::RemoveTasks(const TaskMatch& match, RemovalScope scope, bool keep_completed) {
  std::lock_guard<std::mutex> lock(task_mutex_);
  tasks_.Remove(match, scope, keep_completed);
}

// --- Launchers ---

bool AppCore::BeginWriteArticle(WriteArticleRequest request) {
  // The flag is read before `request` is moved into the launch.
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, true);
}

bool AppCore::BeginSaveAttach(SaveAttachRequest request) {
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, true);
}

bool AppCore::BeginLoadTextFile(LoadTextFileRequest request) {
  // Only the path forms the key; the fields not named keep their defaults.
  const TaskKey key{.text = request.path};
  const bool priority = request.priority;
  return LaunchOrFindTask(std::move(request), key, priority);
}

bool AppCore::BeginLoadLog(LoadLogRequest request) {
  // The date is part of the key, so the same path on another day is a separate task.
  const TaskKey key{.text = request.path,
                    .year = request.year,
                    .month = request.month,
                    .day = request.day};
  const bool priority = request.priority;
  return LaunchOrFindTask(std::move(request), key, priority);
}

bool AppCore::BeginLoadImage(LoadImageRequest request) {
  // The database path is not part of the key: the same image of the same
  // user asked from another database is taken as already in hand.
  const TaskKey key{.text = request.guid, .second_text = request.user_name};
  const bool priority = request.priority;
  return LaunchOrFindTask(std::move(request), key, priority);
}

bool AppCore::SQLDeleteArticle(DeleteArticleRequest request) {
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, true);
}

bool AppCore::BeginSearch(SearchRequest request) {
  // Search and search-file share one slot: starting either drops every task of both kinds.
  RemoveSearchTasks();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, true);
}

bool AppCore::BeginSearchFile(SearchFileRequest request) {
  RemoveSearchTasks();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, true);
}

bool AppCore::BeginDownloadJson(DownloadJsonRequest request) {
  // Launched without priority and appended, whatever the request holds.
  CancelDownloadJson();
  return LaunchTask(std::move(request), false, false);
}

bool AppCore::BeginInputEmulate(InputEmulateRequest request) {
  {
    // One replay at a time, counting one whose result is not yet taken.
    std::lock_guard<std::mutex> lock(task_mutex_);
    // When a replay already exists, this request is dropped, yet the call still answers true.
    if (tasks_.Contains(OfType(kTaskTypeInputEmulate))) return true;
    std::unique_ptr<Task> task = MakeTaskLocked(std::move(request), false);
    if (task == nullptr) return false;
    tasks_.Append(std::move(task));
  }
  StartPendingTasks();
  return true;
}

bool AppCore::BeginSearchAutoComplete(AutoCompleteRequest request) {
  ExitSearchAutoComplete();
  return LaunchTask(std::move(request), false, false);
}

bool AppCore::BeginSearchRelatedWords(RelatedWordsRequest request) {
  // Nothing is dropped first, so related-word searches for different queries run side by side, and
  // each is ended by its own query.
  return LaunchTask(std::move(request), false, false);
}

bool AppCore::BeginUserProfile(UserProfileRequest request) {
  // Every earlier profile goes, the cancelled one still winding down
  // included, so that only the newest result is ever handed over.
  RemoveTasks(OfType(kTaskTypeUserProfile), RemovalScope::kAll);
  return LaunchTask(std::move(request), false, false);
}

bool AppCore::BeginSearchTrendWords(TrendWordsRequest request) {
  // Drops every trend-word task, whatever it was asked for, before queueing the new one.
  ExitSearchTrendWords();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginSearchWordGraph(WordGraphRequest request) {
  // Only the task with the same key is dropped; graphs of other keys go on.
  ExitSearchWordGraph(request.key);
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginSearchRecentTags(RecentTagsRequest request) {
  ExitSearchRecentTags(request.key);
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginRescueUserEnumeration(RescueUserEnumerationRequest request) {
  ExitRescueUserEnumeration();
  // The request's own priority is not read. This kind always launches with true, and only the
  // first earlier one found is dropped.
  return LaunchTask(std::move(request), true, false);
}

bool AppCore::BeginImportAnalysis(ImportAnalysisRequest request) {
  // Each import, delete-import and export launcher first drops every earlier task of its own kind,
  // then queues the new one.
  ExitImportAnalysis();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginImportExecute(ImportExecuteRequest request) {
  ExitImportExecute();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginDeleteImport(DeleteImportRequest request) {
  ExitDeleteImport();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginExport(ExportRequest request) {
  ExitExport();
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginSearchWord(SearchWordRequest request) {
  // Drops only the earlier search with the same key.
  ExitSearchWord(request.key);
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

bool AppCore::BeginGetArticleCategory(GetArticleCategoryRequest request) {
  ExitGetArticleCategory(request.key);
  const bool priority = request.priority;
  return LaunchTask(std::move(request), priority, false);
}

// --- Exit and Cancel operations ---

bool AppCore::CancelWriteArticle() {
  // keep_completed leaves a finished write in the completed list for PopTaskResult. The call
  // answers false whatever was removed.
  RemoveTasks(OfType(kTaskTypeWriteArticle), RemovalScope::kAll, /*keep_completed=*/true);
  return false;
}

bool AppCore::CancelSaveAttach() {
  RemoveTasks(OfType(kTaskTypeSaveAttach), RemovalScope::kAll, /*keep_completed=*/true);
  return false;
}

void AppCore::CancelLoadTextFile(const std::u16string& path) {
  // The key holds only the path, like the one BeginLoadTextFile builds, so a load of this path is
  // matched whatever else its request held.
  RemoveTasks(OfTypeWithKey(kTaskTypeLoadTextFile, {.text = path}), RemovalScope::kFirstOfEachList);
}

void AppCore::CancelLoadLog(std::int32_t year, std::int32_t month, std::int32_t day,
                            const std::u16string& path) {
  // Matches the launch key field by field, so the path and the date must both agree with the load
  // being cancelled.
  RemoveTasks(OfTypeWithKey(kTaskTypeLoadLog,
                            {.text = path, .year = year, .month = month, .day = day}),
              RemovalScope::kFirstOfEachList);
}

void AppCore::CancelLoadImage(const std::u16string& guid, const std::u16string& user_name) {
  // No database path here either, so the image is cancelled whichever database asked for it.
  RemoveTasks(OfTypeWithKey(kTaskTypeLoadImage, {.text = guid, .second_text = user_name}),
              RemovalScope::kFirstOfEachList);
}

void AppCore::RemoveSearchTasks() {
  // One plain matcher covers both kinds in a single pass.
  RemoveTasks(
      [](const Task& task) {
        return task.type() == kTaskTypeSearch || task.type() == kTaskTypeSearchFile;
      },
      RemovalScope::kAll);
}

void AppCore::CancelDownloadJson() { RemoveTasks(OfType(kTaskTypeDownloadJson), RemovalScope::kAll); }

void AppCore::ExitSearchAutoComplete() {
  RemoveTasks(OfType(kTaskTypeAutoComplete), RemovalScope::kAll);
}

void AppCore::ExitSearchRelatedWords(const std::u16string& query) {
  RemoveTasks(OfTypeWithKey(kTaskTypeRelatedWords, {.text = query}), RemovalScope::kAll);
}

void AppCore::ExitUserProfile() {
  // Only the first profile found goes, whereas BeginUserProfile clears every one.
  RemoveTasks(OfType(kTaskTypeUserProfile), RemovalScope::kFirstFound);
}

void AppCore::ExitSearchTrendWords() {
  RemoveTasks(OfType(kTaskTypeTrendWords), RemovalScope::kAll);
}

void AppCore::ExitSearchWordGraph(const std::u16string& key) {
  RemoveTasks(OfTypeWithKey(kTaskTypeWordGraph, {.text = key}), RemovalScope::kAll);
}

void AppCore::ExitSearchRecentTags(const std::u16string& key) {
  RemoveTasks(OfTypeWithKey(kTaskTypeRecentTags, {.text = key}), RemovalScope::kAll);
}

void AppCore::ExitRescueUserEnumeration() {
  // As with the profile, only the first rescue enumeration found is removed.
  RemoveTasks(OfType(kTaskTypeRescueUserEnumeration), RemovalScope::kFirstFound);
}

void AppCore::ExitImportAnalysis() {
  RemoveTasks(OfType(kTaskTypeImportAnalysis), RemovalScope::kAll);
}

void AppCore::ExitImportExecute() {
  RemoveTasks(OfType(kTaskTypeImportExecute), RemovalScope::kAll);
}

void AppCore::ExitDeleteImport() { RemoveTasks(OfType(kTaskTypeDeleteImport), RemovalScope::kAll); }

void AppCore::ExitExport() { RemoveTasks(OfType(kTaskTypeExport), RemovalScope::kAll); }

void AppCore::ExitSearchWord(const std::u16string& key) {
  RemoveTasks(OfTypeWithKey(kTaskTypeSearchWord, {.text = key}), RemovalScope::kAll);
}

void AppCore::ExitGetArticleCategory(const std::u16string& key) {
  RemoveTasks(OfTypeWithKey(kTaskTypeGetArticleCategory, {.text = key}), RemovalScope::kAll);
}

}  // namespace quorvane
