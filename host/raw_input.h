// Keyboard and mouse activity anywhere on the desktop, also while another
// program has the focus, told to the main page without keys or positions.
#ifndef VELMORA_HOST_RAW_INPUT_H_
#define VELMORA_HOST_RAW_INPUT_H_

namespace quorvane {

class AppHandler;

// A key went down or up: a screen capture ends, then "onAppHookKeyboard();".
void OnRawKeyboard(AppHandler& handler);
// The pointer moved or a button changed: "onAppHookMouse();".
void OnRawMouse(AppHandler& handler);

}  // namespace quorvane

#endif  // VELMORA_HOST_RAW_INPUT_H_
