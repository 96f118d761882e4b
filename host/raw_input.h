// Keyboard and mouse activity anywhere on the desktop, also while another
// program has the focus, told to the main page without keys or positions.
#ifndef VELMORA_HOST_RAW_INPUT_H_
#define VELMORA_HOST_RAW_INPUT_H_

#include <functional>

namespace quorvane {

class AppHandler;

// A key went down or up: a screen capture ends, then "onAppHookKeyboard();".
// `prevent_capture` ends the capture and reports it to the page; it answers
// false when no capture service exists, and the report is then sent here
// with no capture mode.
void OnRawKeyboard(AppHandler& handler, const std::function<bool()>& prevent_capture = {});
// The pointer moved or a button changed: "onAppHookMouse();".
void OnRawMouse(AppHandler& handler);

}  // namespace quorvane

#endif  // VELMORA_HOST_RAW_INPUT_H_
