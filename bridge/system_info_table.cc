// System information and small services; App_SetCategoryData, which does nothing.
#include "bridge/app_function_table.h"
#include "bridge/system_info_handlers.h"

namespace quorvane {
namespace {

// Backs App_SetCategoryData. It ignores whatever it is passed and answers undefined.
PageValue DoNothing(AppCall&) { return PageValue(); }

// Each row gives the page function's name, its argument signature (s string, i integer, b
// boolean), the answer to a bad call, and the handler. Only App_IsWindowsVersionGreaterEqual
// answers false on a bad call. The tests show that rows with an empty signature accept any
// arguments.
constexpr AppFunctionEntry kRows[] = {
    Local("App_CreateGUID", "", BadCall::kUndefined, &CreateGUIDHandler),
    Local("App_GetBase64StringMD5", "s", BadCall::kUndefined, &GetBase64StringMD5Handler),
    Local("App_GetCipher", "s", BadCall::kUndefined, &GetCipherHandler),
    Local("App_GetErrorText", "i", BadCall::kUndefined, &GetErrorTextHandler),
    Local("App_GetFonts", "", BadCall::kUndefined, &GetFontsHandler),
    Local("App_GetGlobalCipher", "", BadCall::kUndefined, &GetGlobalCipherHandler),
    Local("App_GetLanguageID", "", BadCall::kUndefined, &GetLanguageIDHandler),
    Local("App_GetMemory", "", BadCall::kUndefined, &GetMemoryHandler),
    Local("App_GetNearestMonitorRect", "iiiib", BadCall::kUndefined, &GetNearestMonitorRectHandler),
    Local("App_GetStartupTime", "", BadCall::kUndefined, &GetStartupTimeHandler),
    Local("App_GetTickTime", "", BadCall::kUndefined, &GetTickTimeHandler),
    Local("App_GetVersion", "s", BadCall::kUndefined, &GetVersionHandler),
    Local("App_IsDebug", "", BadCall::kUndefined, &IsDebugHandler),
    Local("App_IsFullscreenGameRunning", "", BadCall::kUndefined, &IsFullscreenGameRunningHandler),
    Local("App_IsScreenSaverRunning", "", BadCall::kUndefined, &IsScreenSaverRunningHandler),
    Local("App_IsWindowsVersionGreaterEqual", "iii", BadCall::kFalse, &IsWindowsVersionGreaterEqualHandler),
    Local("App_MessageBeep", "i", BadCall::kUndefined, &MessageBeepHandler),
    Local("App_PlaySound", "s", BadCall::kUndefined, &PlaySoundHandler),
    Local("App_ReleaseCapture", "", BadCall::kUndefined, &ReleaseCaptureHandler),
    WithHook(Local("App_SetCategoryData", "", BadCall::kUndefined, &DoNothing), RowHook::kChecksNothing),
};

}  // namespace

// The table is static, so the returned span stays valid for the whole program.
std::span<const AppFunctionEntry> SystemInfoRows() { return kRows; }

}  // namespace quorvane
