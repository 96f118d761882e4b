// Task control: stopping tasks, counts and states, progress and output.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_CancelDownloadJson", "", BadCall::kUndefined),
    Local("App_CancelLoadImage", "ss", BadCall::kUndefined),
    Local("App_CancelLoadTextFile", "s", BadCall::kUndefined),
    Local("App_CancelSaveAttach", "", BadCall::kUndefined),
    Local("App_CancelWriteArticle", "", BadCall::kUndefined),
    Local("App_ExitDeleteImport", "", BadCall::kUndefined),
    Local("App_ExitExport", "", BadCall::kUndefined),
    Local("App_ExitGetArticleCategory", "s", BadCall::kUndefined),
    Local("App_ExitImportAnalysis", "", BadCall::kUndefined),
    Local("App_ExitImportExecute", "", BadCall::kUndefined),
    Local("App_ExitRescueUserEnumeration", "", BadCall::kUndefined),
    Local("App_ExitSearchAutoComplete", "", BadCall::kUndefined),
    Local("App_ExitSearchRecentTags", "s", BadCall::kUndefined),
    Local("App_ExitSearchRelatedWords", "s", BadCall::kUndefined),
    Local("App_ExitSearchTrendWords", "", BadCall::kUndefined),
    Local("App_ExitSearchWord", "s", BadCall::kUndefined),
    Local("App_ExitSearchWordGraph", "s", BadCall::kUndefined),
    Local("App_ExitThread", "", BadCall::kUndefined),
    Local("App_ExitUserProfile", "", BadCall::kUndefined),
    Local("App_GetCompleteTaskCount", "", BadCall::kUndefined),
    Local("App_GetDeleteImportOutputText", "", BadCall::kUndefined),
    Local("App_GetExportOutputText", "i", BadCall::kUndefined),
    Local("App_GetImportOutputText", "i", BadCall::kUndefined),
    Local("App_GetPopTaskType", "", BadCall::kUndefined),
    Local("App_GetRunningTaskCount", "", BadCall::kUndefined),
    Local("App_GetRunningThreadCount", "", BadCall::kUndefined),
    Local("App_GetSaveAttachProgress", "", BadCall::kUndefined),
    Local("App_GetThreadMax", "", BadCall::kUndefined),
    Local("App_GetWriteArticleProgress", "", BadCall::kUndefined),
    Local("App_IsInputEmulating", "", BadCall::kUndefined),
    Local("App_IsProcessing", "", BadCall::kUndefined),
    Local("App_IsWriteArticleComplete", "", BadCall::kUndefined),
    Local("App_SetThreadMax", "i", BadCall::kUndefined),
};

}  // namespace

std::span<const AppFunctionEntry> TaskControlRows() { return kRows; }

}  // namespace quorvane
