// Entry HTML and calendar functions.
#include "bridge/app_function_table.h"
#include "bridge/entry_html_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetPlainText", "L", BadCall::kUndefined, &GetPlainTextHandler),
    Local("App_ReleaseReplaceHTML3", "", BadCall::kUndefined, &ReleaseReplaceHTML3Handler),
    // Keeps the remembered text unless given exactly one array, and rebuilds
    // its snapshots in every case.
    WithHook(Local("App_RememberReplaceHTML3", "", BadCall::kUndefined, &RememberReplaceHTML3Handler), RowHook::kChecksNothing),
    Local("App_ReplaceHTML", "Liiisoo", BadCall::kUndefined, &ReplaceHTMLHandler),
    Local("App_ReplaceHTML3", "iiisiii", BadCall::kUndefined, &ReplaceHTML3Handler),
    Local("App_ReplaceWord", "Liiisa", BadCall::kUndefined, &ReplaceWordHandler),
    Local("App_SetAnniversary", "a", BadCall::kUndefined, &SetAnniversaryHandler),
    Local("App_SetDateRelative", "a", BadCall::kUndefined, &SetDateRelativeHandler),
};

}  // namespace

std::span<const AppFunctionEntry> EntryHtmlRows() { return kRows; }

}  // namespace quorvane
