// System information and small services; App_SetCategoryData, which does nothing.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

PageValue DoNothing(AppCall&) { return PageValue(); }

constexpr AppFunctionEntry kRows[] = {
    Local("App_CreateGUID", "", BadCall::kUndefined),
    Local("App_GetBase64StringMD5", "s", BadCall::kUndefined),
    Local("App_GetCipher", "s", BadCall::kUndefined),
    Local("App_GetErrorText", "i", BadCall::kUndefined),
    Local("App_GetFonts", "", BadCall::kUndefined),
    Local("App_GetGlobalCipher", "", BadCall::kUndefined),
    Local("App_GetLanguageID", "", BadCall::kUndefined),
    Local("App_GetMemory", "", BadCall::kUndefined),
    Local("App_GetNearestMonitorRect", "iiiib", BadCall::kUndefined),
    Local("App_GetStartupTime", "", BadCall::kUndefined),
    Local("App_GetTickTime", "", BadCall::kUndefined),
    Local("App_GetVersion", "s", BadCall::kUndefined),
    Local("App_IsDebug", "", BadCall::kUndefined),
    Local("App_IsFullscreenGameRunning", "", BadCall::kUndefined),
    Local("App_IsScreenSaverRunning", "", BadCall::kUndefined),
    Local("App_IsWindowsVersionGreaterEqual", "iii", BadCall::kFalse),
    Local("App_MessageBeep", "i", BadCall::kUndefined),
    Local("App_PlaySound", "s", BadCall::kUndefined),
    Local("App_ReleaseCapture", "", BadCall::kUndefined),
    WithHook(Local("App_SetCategoryData", "", BadCall::kUndefined, &DoNothing), RowHook::kChecksNothing),
};

}  // namespace

std::span<const AppFunctionEntry> SystemInfoRows() { return kRows; }

}  // namespace quorvane
