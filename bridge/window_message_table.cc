// Window and host commands, carried out by the UI process.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

// Each row pairs a page-callable name with a signature string for Forwarded, and the signature
// keeps every argument even where the receiver ignores one. Rows are listed in byte order of name,
// and no name appears twice. Since the array is constexpr, the whole table is built at compile
// time, which requires Forwarded to be usable in constant expressions.
constexpr AppFunctionEntry kRows[] = {
    Forwarded("App_AddWindowStyle", "i"),
    Forwarded("App_AddWindowStyleEx", "i"),
    Forwarded("App_BeginMove", ""),
    Forwarded("App_BeginMoveAndResize", "s"),
    Forwarded("App_Close", ""),
    Forwarded("App_ConnectOnline", "b"),
    Forwarded("App_EndMoveAndResize", ""),
    Forwarded("App_ExecuteJavaScript", "s"),
    Forwarded("App_FixWindowSize", "b"),
    Forwarded("App_GetWindowPosition", ""),
    // No receiver handles "InsertImage": the call has no effect.
    Forwarded("App_InsertImage", ""),
    Forwarded("App_MouseLeftDownUp", "ii"),
    Forwarded("App_ObserveInputState", "b"),
    Forwarded("App_OleInitialize", ""),
    Forwarded("App_OleUninitialize", ""),
    Forwarded("App_RememberIMEPosition", ""),
    Forwarded("App_RemoveWindowStyle", "i"),
    Forwarded("App_RemoveWindowStyleEx", "i"),
    Forwarded("App_RequestImageRelease", "ss"),
    Forwarded("App_ResetWatchDogCount", ""),
    Forwarded("App_RestoreIMEPosition", ""),
    Forwarded("App_SQLRequestImage", "ssbb"),
    Forwarded("App_SetActive", ""),
    Forwarded("App_SetAlwaysOnTop", "b"),
    Forwarded("App_SetCalcDpi", "b"),
    Forwarded("App_SetCapture", ""),
    Forwarded("App_SetFocus", ""),
    Forwarded("App_SetFullScreen", "b"),
    Forwarded("App_SetIME", "b"),
    Forwarded("App_SetIMEPosition", "ii"),
    Forwarded("App_SetIcon", "s"),
    Forwarded("App_SetInactive", ""),
    Forwarded("App_SetMagnet", "b"),
    Forwarded("App_SetMagnetThreshold", "i"),
    Forwarded("App_SetMainLoopTimer", "b"),
    Forwarded("App_SetMaximize", ""),
    Forwarded("App_SetMinimize", ""),
    Forwarded("App_SetParent", ""),
    Forwarded("App_SetTaskbarThumnailPreview", "b"),
    Forwarded("App_SetWindowAlpha", "i"),
    Forwarded("App_SetWindowAlphaAim", "iii"),
    Forwarded("App_SetWindowBorderColor", "u"),
    Forwarded("App_SetWindowMinSize", "ii"),
    // The bool must be present although the receiver does not use it.
    Forwarded("App_SetWindowPosition", "ddddb"),
    Forwarded("App_SetWindowPositionWithDpi", "dddd"),
    Forwarded("App_SetWindowPositionWithoutDpi", "dddd"),
    Forwarded("App_SetWindowRestore", ""),
    Forwarded("App_SetWindowRestoreFromSystemTray", ""),
    Forwarded("App_SetWindowRoundRect", "b"),
    Forwarded("App_SetWindowShadow", "b"),
    Forwarded("App_SetWindowVisible", "b"),
    Forwarded("App_ShowSystemMenu", "ii"),
    Forwarded("App_ViewSource", ""),
};

}  // namespace

// Returns a span over the static table, so callers see all rows without a copy and the view stays
// valid for the program's life; its length follows the array, so adding a row needs no other
// change here.
std::span<const AppFunctionEntry> WindowMessageRows() { return kRows; }

}  // namespace quorvane
