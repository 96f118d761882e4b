// Task control: stopping tasks, counts and states, progress and output.
#include "bridge/app_function_table.h"
#include "bridge/task_control_handlers.h"

namespace quorvane {
namespace {

// Each row binds one page-visible name to its handler through Local, with an argument signature
// and a BadCall value; every row in this table uses BadCall::kUndefined. The signature letters
// follow the handler's reads in order: in the test table "is" pairs with call.Int(0) then
// call.String(1), so "ss" here means two strings. App_GetRunningTaskCount and
// App_GetRunningThreadCount point at the same handler, so both answer the same count. The rows are
// kept in alphabetical order of name.
constexpr AppFunctionEntry kRows[] = {
    Local("App_CancelDownloadJson", "", BadCall::kUndefined, &CancelDownloadJsonHandler),
    Local("App_CancelLoadImage", "ss", BadCall::kUndefined, &CancelLoadImageHandler),
    Local("App_CancelLoadTextFile", "s", BadCall::kUndefined, &CancelLoadTextFileHandler),
    Local("App_CancelSaveAttach", "", BadCall::kUndefined, &CancelSaveAttachHandler),
    Local("App_CancelWriteArticle", "", BadCall::kUndefined, &CancelWriteArticleHandler),
    Local("App_ExitDeleteImport", "", BadCall::kUndefined, &ExitDeleteImportHandler),
    Local("App_ExitExport", "", BadCall::kUndefined, &ExitExportHandler),
    Local("App_ExitGetArticleCategory", "s", BadCall::kUndefined, &ExitGetArticleCategoryHandler),
    Local("App_ExitImportAnalysis", "", BadCall::kUndefined, &ExitImportAnalysisHandler),
    Local("App_ExitImportExecute", "", BadCall::kUndefined, &ExitImportExecuteHandler),
    Local("App_ExitRescueUserEnumeration", "", BadCall::kUndefined, &ExitRescueUserEnumerationHandler),
    Local("App_ExitSearchAutoComplete", "", BadCall::kUndefined, &ExitSearchAutoCompleteHandler),
    Local("App_ExitSearchRecentTags", "s", BadCall::kUndefined, &ExitSearchRecentTagsHandler),
    Local("App_ExitSearchRelatedWords", "s", BadCall::kUndefined, &ExitSearchRelatedWordsHandler),
    Local("App_ExitSearchTrendWords", "", BadCall::kUndefined, &ExitSearchTrendWordsHandler),
    Local("App_ExitSearchWord", "s", BadCall::kUndefined, &ExitSearchWordHandler),
    Local("App_ExitSearchWordGraph", "s", BadCall::kUndefined, &ExitSearchWordGraphHandler),
    Local("App_ExitThread", "", BadCall::kUndefined, &ExitThreadHandler),
    Local("App_ExitUserProfile", "", BadCall::kUndefined, &ExitUserProfileHandler),
    Local("App_GetCompleteTaskCount", "", BadCall::kUndefined, &GetCompleteTaskCountHandler),
    Local("App_GetDeleteImportOutputText", "", BadCall::kUndefined, &GetDeleteImportOutputTextHandler),
    Local("App_GetExportOutputText", "i", BadCall::kUndefined, &GetExportOutputTextHandler),
    Local("App_GetImportOutputText", "i", BadCall::kUndefined, &GetImportOutputTextHandler),
    Local("App_GetPopTaskType", "", BadCall::kUndefined, &GetPopTaskTypeHandler),
    Local("App_GetRunningTaskCount", "", BadCall::kUndefined, &GetRunningTaskCountHandler),
    Local("App_GetRunningThreadCount", "", BadCall::kUndefined, &GetRunningTaskCountHandler),
    Local("App_GetSaveAttachProgress", "", BadCall::kUndefined, &GetSaveAttachProgressHandler),
    Local("App_GetThreadMax", "", BadCall::kUndefined, &GetThreadMaxHandler),
    Local("App_GetWriteArticleProgress", "", BadCall::kUndefined, &GetWriteArticleProgressHandler),
    Local("App_IsInputEmulating", "", BadCall::kUndefined, &IsInputEmulatingHandler),
    Local("App_IsProcessing", "", BadCall::kUndefined, &IsProcessingHandler),
    Local("App_IsWriteArticleComplete", "", BadCall::kUndefined, &IsWriteArticleCompleteHandler),
    Local("App_SetThreadMax", "i", BadCall::kUndefined, &SetThreadMaxHandler),
};

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run. Because it
// sits in an unnamed namespace, this kRows does not clash with the launcher table's array of the
// same name.
std::span<const AppFunctionEntry> TaskControlRows() { return kRows; }

}  // namespace quorvane
