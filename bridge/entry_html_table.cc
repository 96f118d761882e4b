// Entry HTML and calendar functions.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetPlainText", "L", BadCall::kUndefined),
    Local("App_ReleaseReplaceHTML3", "", BadCall::kUndefined),
    // Keeps the remembered text unless given exactly one array, and rebuilds
    // its snapshots in every case.
    WithHook(Local("App_RememberReplaceHTML3", "", BadCall::kUndefined), RowHook::kChecksNothing),
    Local("App_ReplaceHTML", "Liiisoo", BadCall::kUndefined),
    Local("App_ReplaceHTML3", "iiisiii", BadCall::kUndefined),
    Local("App_ReplaceWord", "Liiisa", BadCall::kUndefined),
    Local("App_SetAnniversary", "a", BadCall::kUndefined),
    Local("App_SetDateRelative", "a", BadCall::kUndefined),
};

}  // namespace

std::span<const AppFunctionEntry> EntryHtmlRows() { return kRows; }

}  // namespace quorvane
