// The page's task controls: stopping tasks of a kind or a key, counts and
// states, progress of the long writes, output lines of the jobs, the thread
// limit. Each calls one operation of the context's AppCore.
#ifndef VELMORA_BRIDGE_TASK_CONTROL_HANDLERS_H_
#define VELMORA_BRIDGE_TASK_CONTROL_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue CancelDownloadJsonHandler(AppCall& call);
PageValue CancelLoadImageHandler(AppCall& call);
PageValue CancelLoadTextFileHandler(AppCall& call);
PageValue CancelSaveAttachHandler(AppCall& call);
PageValue CancelWriteArticleHandler(AppCall& call);
PageValue ExitDeleteImportHandler(AppCall& call);
PageValue ExitExportHandler(AppCall& call);
PageValue ExitGetArticleCategoryHandler(AppCall& call);
PageValue ExitImportAnalysisHandler(AppCall& call);
PageValue ExitImportExecuteHandler(AppCall& call);
PageValue ExitRescueUserEnumerationHandler(AppCall& call);
PageValue ExitSearchAutoCompleteHandler(AppCall& call);
PageValue ExitSearchRecentTagsHandler(AppCall& call);
PageValue ExitSearchRelatedWordsHandler(AppCall& call);
PageValue ExitSearchTrendWordsHandler(AppCall& call);
PageValue ExitSearchWordHandler(AppCall& call);
PageValue ExitSearchWordGraphHandler(AppCall& call);
PageValue ExitThreadHandler(AppCall& call);
PageValue ExitUserProfileHandler(AppCall& call);
PageValue GetCompleteTaskCountHandler(AppCall& call);
PageValue GetDeleteImportOutputTextHandler(AppCall& call);
PageValue GetExportOutputTextHandler(AppCall& call);
PageValue GetImportOutputTextHandler(AppCall& call);
PageValue GetPopTaskTypeHandler(AppCall& call);
// App_GetRunningTaskCount and App_GetRunningThreadCount.
PageValue GetRunningTaskCountHandler(AppCall& call);
PageValue GetSaveAttachProgressHandler(AppCall& call);
PageValue GetThreadMaxHandler(AppCall& call);
PageValue GetWriteArticleProgressHandler(AppCall& call);
PageValue IsInputEmulatingHandler(AppCall& call);
PageValue IsProcessingHandler(AppCall& call);
PageValue IsWriteArticleCompleteHandler(AppCall& call);
PageValue SetThreadMaxHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TASK_CONTROL_HANDLERS_H_
