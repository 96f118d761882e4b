/*
 * Adapters from the page's task-control functions to the AppCore carried by each call. Each
 * handler passes its string or integer arguments to one AppCore method and wraps the answer as a
 * PageValue. The stop and cancel handlers answer undefined, except CancelSaveAttach and
 * CancelWriteArticle, which pass on the core's boolean. Progress fields and the thread limit are
 * narrowed to signed 32-bit ints on the way out. Every handler dereferences call.core, so a call
 * must carry a core.
 */
#include "bridge/task_control_handlers.h"

#include <cstdint>

#include "core/app_core.h"

namespace quorvane {
namespace {

// Totals beyond 2 GiB reach the page cut to 32 bits, as they always have.
PageValue ProgressObject(const TaskProgress& progress) {
  // With a total of 2^32 + 10 and 2^32 + 5 complete, the page sees 10 and 5. Percent is the core's
  // own value, 99 there.
  PageValue object = PageValue::NewObject();
  object.Set("total", PageValue::Int(static_cast<std::int32_t>(progress.total)));
  object.Set("complete", PageValue::Int(static_cast<std::int32_t>(progress.complete)));
  object.Set("percent", PageValue::Int(static_cast<std::int32_t>(progress.percent)));
  return object;
}

}  // namespace

PageValue CancelDownloadJsonHandler(AppCall& call) {
  call.core->CancelDownloadJson();
  return {};
}

PageValue CancelLoadImageHandler(AppCall& call) {
  // Both strings go to the core, which decides which loads match. The tests pass an empty second
  // string.
  call.core->CancelLoadImage(call.String(0), call.String(1));
  return {};
}

PageValue CancelLoadTextFileHandler(AppCall& call) {
  call.core->CancelLoadTextFile(call.String(0));
  return {};
}

// Passes on the core's answer. After the queued saves are removed, the script test sees false.
PageValue CancelSaveAttachHandler(AppCall& call) { return PageValue::Bool(call.core->CancelSaveAttach()); }

PageValue CancelWriteArticleHandler(AppCall& call) { return PageValue::Bool(call.core->CancelWriteArticle()); }

PageValue ExitDeleteImportHandler(AppCall& call) {
  call.core->ExitDeleteImport();
  return {};
}

PageValue ExitExportHandler(AppCall& call) {
  call.core->ExitExport();
  return {};
}

PageValue ExitGetArticleCategoryHandler(AppCall& call) {
  call.core->ExitGetArticleCategory(call.String(0));
  return {};
}

PageValue ExitImportAnalysisHandler(AppCall& call) {
  call.core->ExitImportAnalysis();
  return {};
}

PageValue ExitImportExecuteHandler(AppCall& call) {
  call.core->ExitImportExecute();
  return {};
}

PageValue ExitRescueUserEnumerationHandler(AppCall& call) {
  call.core->ExitRescueUserEnumeration();
  return {};
}

PageValue ExitSearchAutoCompleteHandler(AppCall& call) {
  call.core->ExitSearchAutoComplete();
  return {};
}

PageValue ExitSearchRecentTagsHandler(AppCall& call) {
  call.core->ExitSearchRecentTags(call.String(0));
  return {};
}

PageValue ExitSearchRelatedWordsHandler(AppCall& call) {
  call.core->ExitSearchRelatedWords(call.String(0));
  return {};
}

PageValue ExitSearchTrendWordsHandler(AppCall& call) {
  call.core->ExitSearchTrendWords();
  return {};
}

PageValue ExitSearchWordHandler(AppCall& call) {
  call.core->ExitSearchWord(call.String(0));
  return {};
}

PageValue ExitSearchWordGraphHandler(AppCall& call) {
  call.core->ExitSearchWordGraph(call.String(0));
  return {};
}

PageValue ExitThreadHandler(AppCall& call) {
  // Stops queued, running and completed tasks of every kind. The test shows that launches still
  // work afterwards.
  call.core->StopAllTasks();
  return {};
}

PageValue ExitUserProfileHandler(AppCall& call) {
  call.core->ExitUserProfile();
  return {};
}

PageValue GetCompleteTaskCountHandler(AppCall& call) { return PageValue::Int(call.core->GetCompleteTaskCount()); }

PageValue GetDeleteImportOutputTextHandler(AppCall& call) {
  return PageValue::String(call.core->GetDeleteImportOutputText());
}

PageValue GetExportOutputTextHandler(AppCall& call) {
  // The integer is the number of lines to take. In the test, 3 takes three lines per call, -1
  // takes all that remain, and lines once taken are not returned again.
  return PageValue::String(call.core->GetExportOutputText(call.Int(0)));
}

PageValue GetImportOutputTextHandler(AppCall& call) {
  return PageValue::String(call.core->GetImportOutputText(call.Int(0)));
}

PageValue GetPopTaskTypeHandler(AppCall& call) { return PageValue::Int(call.core->GetPopTaskType()); }

PageValue GetRunningTaskCountHandler(AppCall& call) { return PageValue::Int(call.core->GetRunningTaskCount()); }

PageValue GetSaveAttachProgressHandler(AppCall& call) {
  return ProgressObject(call.core->GetSaveAttachProgress());
}

PageValue GetThreadMaxHandler(AppCall& call) {
  // The core's unsigned limit is cast to a signed 32-bit int for the page.
  return PageValue::Int(static_cast<std::int32_t>(call.core->GetThreadMax()));
}

PageValue GetWriteArticleProgressHandler(AppCall& call) {
  return ProgressObject(call.core->GetWriteArticleProgress());
}

PageValue IsInputEmulatingHandler(AppCall& call) { return PageValue::Bool(call.core->IsInputEmulating()); }

PageValue IsProcessingHandler(AppCall& call) { return PageValue::Bool(call.core->IsProcessing()); }

PageValue IsWriteArticleCompleteHandler(AppCall& call) {
  return PageValue::Bool(call.core->IsWriteArticleComplete());
}

// A negative limit counts as above the hardware thread count.
PageValue SetThreadMaxHandler(AppCall& call) {
  // -1 becomes 4294967295 here. The test expects 0, 64 and -1 each to leave the limit at the
  // hardware thread count.
  call.core->SetThreadMax(static_cast<std::uint32_t>(call.Int(0)));
  return {};
}

}  // namespace quorvane
