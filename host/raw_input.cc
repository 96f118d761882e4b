/*
 * Turns raw keyboard and mouse events into fixed calls in the main page. For a key event the
 * screen capture is ended first: by the given callback when it can, otherwise by reporting to the
 * page directly. Only then is the keyboard call run, so the page always sees the capture report
 * before the key notice.
 */
#include "host/raw_input.h"

#include "common/stored_literal.h"
#include "host/app_handler.h"
#include "host/page_call.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kHookKeyboardCall = "onAppHookKeyboard();";
constexpr StoredLiteral kHookMouseCall = "onAppHookMouse();";

}  // namespace

void OnRawKeyboard(AppHandler& handler, const std::function<bool()>& prevent_capture) {
  // prevent_capture is called at most once. When it is empty or answers false, onAppPreventCapture
  // is sent here with an empty string as its one argument.
  if (!prevent_capture || !prevent_capture())
    handler.RunInMainFrame(PageCall("onAppPreventCapture").String(std::string_view()).Script());
  // Runs after the capture report on both paths.
  handler.RunInMainFrame(DecodeLiteral(kHookKeyboardCall));
}

void OnRawMouse(AppHandler& handler) { handler.RunInMainFrame(DecodeLiteral(kHookMouseCall)); }

}  // namespace quorvane
