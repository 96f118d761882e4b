// The receiver rows of screen capture and drag and drop: "CaptureScreen",
// "BeginDrag" and "GetDropFiles".
#ifndef VELMORA_APP_CAPTURE_DRAG_RECEIVERS_H_
#define VELMORA_APP_CAPTURE_DRAG_RECEIVERS_H_

namespace quorvane {

class AppHandler;

// Makes the GTK services the rows use (they live until the program ends)
// and registers the rows.
void WireCaptureAndDragReceivers(AppHandler& handler);

// Keyboard input seen anywhere ends a running capture and reports it, as the
// page expects before "onAppHookKeyboard();": the keyboard hook calls this
// first. False (nothing done) before the rows are wired.
bool PreventCaptureForKeyboardInput();

}  // namespace quorvane

#endif  // VELMORA_APP_CAPTURE_DRAG_RECEIVERS_H_
