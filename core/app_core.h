// The service object of one page context: its open diary connections, its
// task machinery and the per-context state of higher subsystems.
//
// The bridge holds one AppCore per page context and calls its public
// operations on the page's thread; tasks see only TaskManagerAbstract.
#ifndef VELMORA_CORE_APP_CORE_H_
#define VELMORA_CORE_APP_CORE_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/page_services.h"
#include "core/task.h"
#include "core/task_factories.h"
#include "core/task_lists.h"
#include "core/task_manager_abstract.h"
#include "core/task_progress.h"
#include "core/task_requests.h"
#include "core/task_result.h"

namespace quorvane {

class AppCore : public TaskManagerAbstract {
 public:
  // Starts one worker thread running `body`; throws std::system_error when
  // the system cannot start one.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

  AppCore();
  // With another way of starting threads (tests make it fail).
  explicit AppCore(ThreadStarter start_thread);
  ~AppCore() override;

  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  // --- TaskManagerAbstract ---
  bool IsCancelRequested(Task* task) override;
  CalendarRules* GetCalendarRules() override;
  std::vector<std::u16string>& GetCategory(std::vector<std::u16string>& result,
                                           const std::u16string& text, Task* task,
                                           bool hold_database_lock) override;
  sqlite3* GetDatabase(const std::u16string& path) override;
  sqlite3* GetDatabaseLocked(const std::u16string& path) override;
  std::int32_t CountSaveAttachTasks() override;
  bool HasLoadLogTask(std::int32_t year, std::int32_t month, std::int32_t day,
                      const std::u16string& key) override;
  std::uint64_t GetInputEmulationIndex() override;
  void SetInputEmulationIndex(std::uint64_t index) override;
  std::int32_t GetInputEmulationTime() override;
  void SetInputEmulationTime(std::int32_t tick) override;
  void Lock() override;
  void Unlock() override;
  void LockDatabase() override;
  void UnlockDatabase() override;

  // --- Connection map (the database side). Each takes the database mutex. ---
  // Records `db` under `path`; false when the path already has a connection.
  bool AddDatabase(const std::u16string& path, sqlite3* db);
  // Forgets the connection of `path` and returns it (null when none); the
  // caller closes it.
  sqlite3* RemoveDatabase(const std::u16string& path);
  // Every open connection, for whole-process decisions (such as shutdown).
  std::size_t CountOpenDatabases();

  // --- Per-context services of higher subsystems ---
  void SetCalendarRules(std::unique_ptr<CalendarRules> rules);
  void SetCategoryAnalyzer(std::unique_ptr<CategoryAnalyzer> analyzer);

  // --- Task machinery ---
  // Every operation below runs on the page's thread and takes the task mutex
  // itself.

  // The factories of the task kinds; kinds of higher subsystems register
  // theirs here before they are launched.
  TaskFactories& task_factories() { return factories_; }

  // Launchers: true once the request is queued or found already in hand;
  // false when no task could be built (no factory registered for the kind,
  // or the factory built none).
  bool BeginWriteArticle(WriteArticleRequest request);
  bool BeginSaveAttach(SaveAttachRequest request);
  bool BeginLoadTextFile(LoadTextFileRequest request);
  bool BeginLoadLog(LoadLogRequest request);
  bool BeginLoadImage(LoadImageRequest request);
  bool SQLDeleteArticle(DeleteArticleRequest request);
  bool BeginSearch(SearchRequest request);
  bool BeginSearchFile(SearchFileRequest request);
  bool BeginDownloadJson(DownloadJsonRequest request);
  bool BeginInputEmulate(InputEmulateRequest request);
  bool BeginSearchAutoComplete(AutoCompleteRequest request);
  bool BeginSearchRelatedWords(RelatedWordsRequest request);
  bool BeginUserProfile(UserProfileRequest request);  // every earlier profile removed
  bool BeginSearchTrendWords(TrendWordsRequest request);
  bool BeginSearchWordGraph(WordGraphRequest request);
  bool BeginSearchRecentTags(RecentTagsRequest request);
  bool BeginRescueUserEnumeration(RescueUserEnumerationRequest request);
  bool BeginImportAnalysis(ImportAnalysisRequest request);
  bool BeginImportExecute(ImportExecuteRequest request);
  bool BeginDeleteImport(DeleteImportRequest request);
  bool BeginExport(ExportRequest request);
  bool BeginSearchWord(SearchWordRequest request);
  bool BeginGetArticleCategory(GetArticleCategoryRequest request);

  // Exit and Cancel operations: queued matches are deleted, running ones
  // cancelled (their worker deletes them when they return), completed ones
  // deleted unless said otherwise.
  bool CancelWriteArticle();  // completed ones stay; answers false
  bool CancelSaveAttach();    // completed ones stay; answers false
  void CancelLoadTextFile(const std::u16string& path);  // first match of each list
  void CancelLoadLog(std::int32_t year, std::int32_t month, std::int32_t day,
                     const std::u16string& path);  // first match of each list
  void CancelLoadImage(const std::u16string& guid,
                       const std::u16string& user_name);  // first match of each list
  void RemoveSearchTasks();  // both search kinds
  void CancelDownloadJson();
  void ExitSearchAutoComplete();
  void ExitSearchRelatedWords(const std::u16string& query);
  void ExitUserProfile();  // the first one found
  void ExitSearchTrendWords();
  void ExitSearchWordGraph(const std::u16string& key);
  void ExitSearchRecentTags(const std::u16string& key);
  void ExitRescueUserEnumeration();  // the first one found
  void ExitImportAnalysis();
  void ExitImportExecute();
  void ExitDeleteImport();
  void ExitExport();
  void ExitSearchWord(const std::u16string& key);
  void ExitGetArticleCategory(const std::u16string& key);

  // Stops every worker and discards every task and result: sets the stop
  // flag, waits until no task runs, joins the workers. Afterwards launches
  // work as before. Never call it on a worker.
  void StopAllTasks();

  // Starts queued tasks while fewer than the thread limit run, and joins
  // workers that have finished.
  void StartPendingTasks();

  // The limit of tasks running at once: 0 means the hardware thread count,
  // and nothing above that count is kept.
  void SetThreadMax(std::uint32_t limit);
  // The hardware thread count (at least 1), not the limit in force.
  std::uint32_t GetThreadMax() const { return hardware_threads_; }

  std::int32_t GetCompleteTaskCount();
  std::int32_t GetQueuedTaskCount();
  std::int32_t GetRunningTaskCount();
  std::int32_t GetTaskCount();
  bool IsProcessing();
  // The type of the result the next PopTaskResult reads; 0 when none.
  std::int32_t GetPopTaskType();
  bool IsInputEmulating();

  // --- Results, progress and output ---
  // Fills `result` (constructed empty) from the first completed task and
  // deletes it (an image only with its last slice); false when none is
  // completed.
  bool PopTaskResult(TaskResult& result);
  TaskProgress GetSaveAttachProgress();
  TaskProgress GetWriteArticleProgress();
  bool IsWriteArticleComplete();
  std::u16string GetDeleteImportOutputText();
  // Up to `count` lines (0 none, negative all), taken off the task's queue.
  std::u16string GetExportOutputText(std::int64_t count);
  std::u16string GetImportOutputText(std::int64_t count);

 private:
  std::mutex task_mutex_;
  std::mutex database_mutex_;
  std::unordered_map<std::u16string, sqlite3*> databases_;

  std::uint64_t input_emulation_index_ = 0;
  std::int32_t input_emulation_time_ = -1;

  std::unique_ptr<CalendarRules> calendar_rules_;
  std::unique_ptr<CategoryAnalyzer> category_analyzer_;

  // --- Task machinery, under task_mutex_ ---
  // One started thread. `task` is the task it runs, null once the worker has
  // filed it; the record is then joined by whoever next reaps the workers.
  struct WorkerRecord {
    Task* task = nullptr;
    std::thread thread;
  };
  using WorkerList = std::list<WorkerRecord>;

  template <typename Request>
  std::unique_ptr<Task> MakeTaskLocked(Request request, bool priority_argument);
  // Drops nothing itself: the caller runs its drop operation first.
  template <typename Request>
  bool LaunchTask(Request request, bool priority_argument, bool by_priority);
  template <typename Request>
  bool LaunchOrFindTask(Request request, const TaskKey& key, bool priority);
  void RemoveTasks(const TaskMatch& match, RemovalScope scope, bool keep_completed = false);

  // Starts queued tasks; the caller holds the task mutex.
  void StartPendingTasksLocked();
  // Unlinks the records of finished workers other than the calling thread's;
  // the caller holds the task mutex and joins them after releasing it.
  WorkerList TakeFinishedWorkersLocked();
  static void JoinWorkers(WorkerList& workers);
  void RunTaskOnWorker(WorkerList::iterator record, Task* task);

  TaskProgress GetProgressOf(TaskType type);
  std::u16string PopOutputLinesOf(TaskType type, std::int64_t count);

  const ThreadStarter start_thread_;
  const std::uint32_t hardware_threads_;
  std::uint32_t thread_limit_;
  TaskLists tasks_;
  WorkerList workers_;
  // Signalled (under the task mutex) whenever a worker has filed its task.
  std::condition_variable worker_done_;
  bool stopping_ = false;
  TaskFactories factories_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_APP_CORE_H_
