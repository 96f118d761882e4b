// Dialogs, shell, tray icon, capture, menus and drag and drop.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Forwarded("App_AddSystemTray", "s"),
    Forwarded("App_BeginDrag", "ssss"),
    Forwarded("App_BrowseFile", "s"),
    Forwarded("App_CaptureScreen", "sbbb"),
    Forwarded("App_ClearShortcutMenu", ""),
    // The first argument is not tested: it is sent as a bool whatever it holds.
    Forwarded("App_FileSelect", "Bssssis"),
    Forwarded("App_FolderSelect", "ss"),
    Forwarded("App_GetDropFiles", "iis"),
    Forwarded("App_MessageBox", "ssis"),
    Forwarded("App_MessageBoxPassword", "ssis"),
    WithHook(Forwarded("App_Msg", ""), RowHook::kMessageBoxText),
    Forwarded("App_OpenURL", "s"),
    Forwarded("App_RemoveSystemTray", ""),
    Forwarded("App_SetShortcutMenu", "a", "ShortcutMenu"),
    Forwarded("App_SetSystemTrayTitle", "s"),
    Forwarded("App_ShowPasswordDialog", "sssss"),
    Forwarded("App_SystemTrayContext", "a"),
};

}  // namespace

std::span<const AppFunctionEntry> DialogMessageRows() { return kRows; }

}  // namespace quorvane
