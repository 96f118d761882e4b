// Keyboard and mouse state, synthetic input, the clipboard.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetAsyncKeyState", "i", BadCall::kUndefined),
    Local("App_GetClipboardHTML", "", BadCall::kUndefined),
    Local("App_GetClipboardText", "", BadCall::kUndefined),
    Local("App_GetCursorPos", "", BadCall::kUndefined),
    Local("App_GetCursorSize", "", BadCall::kUndefined),
    Local("App_GetDoubleClickTime", "", BadCall::kUndefined),
    Local("App_GetKeyState", "i", BadCall::kUndefined),
    Local("App_InputEnterWithShift", "", BadCall::kUndefined),
    Local("App_KeyDown", "i", BadCall::kUndefined),
    Local("App_KeyUp", "i", BadCall::kUndefined),
    Local("App_MouseDown", "i", BadCall::kUndefined),
    Local("App_MouseHWheel", "i", BadCall::kUndefined),
    Local("App_MouseMove", "ii", BadCall::kUndefined),
    Local("App_MouseUp", "i", BadCall::kUndefined),
    Local("App_MouseWheel", "i", BadCall::kUndefined),
    Local("App_SetClipboardText", "s", BadCall::kUndefined),
    Local("App_SetClipboardTextAndHTML", "ss", BadCall::kUndefined),
};

}  // namespace

std::span<const AppFunctionEntry> InputRows() { return kRows; }

}  // namespace quorvane
