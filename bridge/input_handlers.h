// Keyboard and mouse state, synthetic input and the clipboard for the page,
// all on the display the UI process owns (the context's Desktop). Without a
// desktop, or when the UI process does not answer, each function gives its
// failure value: keys up, the pointer at (0, 0), sizes and times 0, an empty
// clipboard text, nothing sent.
#ifndef VELMORA_BRIDGE_INPUT_HANDLERS_H_
#define VELMORA_BRIDGE_INPUT_HANDLERS_H_

#include <string>

#include "bridge/app_call.h"
#include "platform/desktop.h"

namespace quorvane {

// The page's clipboard and cursor services.
std::u16string GetClipboardText(Desktop* desktop);
// `*none` becomes true when the clipboard holds no text at all; it is left as
// the caller set it when the clipboard cannot be read.
std::string GetClipboardHtml(Desktop* desktop, bool* none);
bool SetClipboardText(Desktop* desktop, const std::u16string& text);
bool SetClipboardTextAndHtml(Desktop* desktop, const std::u16string& text,
                             const std::u16string& html);
std::optional<ScreenPoint> GetCursorPhysicalPos(Desktop* desktop);

PageValue GetAsyncKeyStateHandler(AppCall& call);
PageValue GetKeyStateHandler(AppCall& call);
PageValue GetCursorPosHandler(AppCall& call);
PageValue GetCursorSizeHandler(AppCall& call);
PageValue GetDoubleClickTimeHandler(AppCall& call);
PageValue InputEnterWithShiftHandler(AppCall& call);
PageValue KeyDownHandler(AppCall& call);
PageValue KeyUpHandler(AppCall& call);
PageValue MouseDownHandler(AppCall& call);
PageValue MouseUpHandler(AppCall& call);
PageValue MouseMoveHandler(AppCall& call);
PageValue MouseWheelHandler(AppCall& call);
PageValue MouseHWheelHandler(AppCall& call);
PageValue GetClipboardHtmlHandler(AppCall& call);
PageValue GetClipboardTextHandler(AppCall& call);
PageValue SetClipboardTextHandler(AppCall& call);
PageValue SetClipboardTextAndHtmlHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_INPUT_HANDLERS_H_
