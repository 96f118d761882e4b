// Task launchers: searches and analyses, entries and attachments, jobs, import.
#include "bridge/app_function_table.h"
#include "bridge/entry_launcher_handlers.h"
#include "bridge/import_launcher_handlers.h"
#include "bridge/job_launcher_handlers.h"
#include "bridge/search_launcher_handlers.h"
#include "bridge/text_analysis_handlers.h"

namespace quorvane {
namespace {

// Rows for the calls that start a task, each made with Launcher from the page name, the signature,
// the BadCall value and the function to run. App_BeginWriteArticle is the only row with
// BadCall::kFalse; the rest use kUndefined. Counting the letters of App_BeginImportExecute from
// one, the two '*' fall at positions 10 and 11, which are the slots the comment below names. The
// rows are kept in alphabetical order.
constexpr AppFunctionEntry kRows[] = {
    Launcher("App_BeginDeleteImport", "ssb", BadCall::kUndefined, &AppBeginDeleteImport),
    Launcher("App_BeginDownloadJson", "ssiii", BadCall::kUndefined, &AppBeginDownloadJson),
    Launcher("App_BeginExport", "sssssLLbb", BadCall::kUndefined, &AppBeginExport),
    Launcher("App_BeginGetArticleCategory", "sDsssb", BadCall::kUndefined,
             &AppBeginGetArticleCategory),
    Launcher("App_BeginImportAnalysis", "ssiiiiiib", BadCall::kUndefined,
             &AppBeginImportAnalysis),
    // Arguments 10 and 11 (the dominant pattern and the text patterns) are read
    // key by key whatever they are.
    Launcher("App_BeginImportExecute", "sssssiiis**bssb", BadCall::kUndefined,
             &AppBeginImportExecute),
    Launcher("App_BeginInputEmulate", "a", BadCall::kUndefined, &AppBeginInputEmulate),
    Launcher("App_BeginLoadImage", "sssbsb", BadCall::kUndefined, &AppBeginLoadImage),
    Launcher("App_BeginLoadLog", "iiissssb", BadCall::kUndefined, &AppBeginLoadLog),
    Launcher("App_BeginLoadTextFile", "sbsb|sssbsssb", BadCall::kUndefined, &AppBeginLoadTextFile),
    Launcher("App_BeginRescueUserEnumeration", "sss", BadCall::kUndefined,
             &AppBeginRescueUserEnumeration),
    Launcher("App_BeginSaveAttach", "ssssb", BadCall::kUndefined, &AppBeginSaveAttach),
    Launcher("App_BeginSearch", "Dsb", BadCall::kUndefined, &AppBeginSearch),
    Launcher("App_BeginSearchAutoComplete", "Dsssiib", BadCall::kUndefined,
             &AppBeginSearchAutoComplete),
    Launcher("App_BeginSearchFile", "Dsb", BadCall::kUndefined, &AppBeginSearchFile),
    Launcher("App_BeginSearchRecentTags", "sDiiissb", BadCall::kUndefined,
             &AppBeginSearchRecentTags),
    Launcher("App_BeginSearchRelatedWords", "Dssssiib", BadCall::kUndefined,
             &AppBeginSearchRelatedWords),
    Launcher("App_BeginSearchTrendWords", "Dsiiissb", BadCall::kUndefined,
             &AppBeginSearchTrendWords),
    Launcher("App_BeginSearchWord", "Dssssbsb", BadCall::kUndefined, &AppBeginSearchWord),
    Launcher("App_BeginSearchWordGraph", "ssDiiissb", BadCall::kUndefined,
             &AppBeginSearchWordGraph),
    Launcher("App_BeginUserProfile", "sas", BadCall::kUndefined, &AppBeginUserProfile),
    Launcher("App_BeginWriteArticle", "sosaaaasb", BadCall::kFalse, &AppBeginWriteArticle),
};

}  // namespace

// The static array keeps the span valid for the program's life, and the unnamed namespace keeps
// this kRows apart from the control table's.
std::span<const AppFunctionEntry> TaskLauncherRows() { return kRows; }

}  // namespace quorvane
