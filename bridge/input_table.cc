// Keyboard and mouse state, synthetic input, the clipboard.
#include "bridge/app_function_table.h"
#include "bridge/input_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetAsyncKeyState", "i", BadCall::kUndefined, &GetAsyncKeyStateHandler),
    Local("App_GetClipboardHTML", "", BadCall::kUndefined, &GetClipboardHtmlHandler),
    Local("App_GetClipboardText", "", BadCall::kUndefined, &GetClipboardTextHandler),
    Local("App_GetCursorPos", "", BadCall::kUndefined, &GetCursorPosHandler),
    Local("App_GetCursorSize", "", BadCall::kUndefined, &GetCursorSizeHandler),
    Local("App_GetDoubleClickTime", "", BadCall::kUndefined, &GetDoubleClickTimeHandler),
    Local("App_GetKeyState", "i", BadCall::kUndefined, &GetKeyStateHandler),
    Local("App_InputEnterWithShift", "", BadCall::kUndefined, &InputEnterWithShiftHandler),
    Local("App_KeyDown", "i", BadCall::kUndefined, &KeyDownHandler),
    Local("App_KeyUp", "i", BadCall::kUndefined, &KeyUpHandler),
    Local("App_MouseDown", "i", BadCall::kUndefined, &MouseDownHandler),
    Local("App_MouseHWheel", "i", BadCall::kUndefined, &MouseHWheelHandler),
    Local("App_MouseMove", "ii", BadCall::kUndefined, &MouseMoveHandler),
    Local("App_MouseUp", "i", BadCall::kUndefined, &MouseUpHandler),
    Local("App_MouseWheel", "i", BadCall::kUndefined, &MouseWheelHandler),
    Local("App_SetClipboardText", "s", BadCall::kUndefined, &SetClipboardTextHandler),
    Local("App_SetClipboardTextAndHTML", "ss", BadCall::kUndefined,
          &SetClipboardTextAndHtmlHandler),
};

}  // namespace

std::span<const AppFunctionEntry> InputRows() { return kRows; }

}  // namespace quorvane
