/*
 * Maps kept style words to window-manager hints and hands them to a window.
 */
#include "host/window_style.h"

namespace quorvane {

WindowHints HintsFromStyle(const WindowStyleWords& words) {
  WindowHints hints;
  // Both caption bits are needed: clearing 0x00800000 alone removes decoration.
  hints.decorated = (words.style & kStyleCaption) == kStyleCaption;
  hints.resizable = (words.style & kStyleThickFrame) != 0;
  hints.keep_above = (words.ex_style & kExStyleTopmost) != 0;
  hints.skip_taskbar =
      (words.ex_style & kExStyleToolWindow) != 0 && (words.ex_style & kExStyleAppWindow) == 0;
  hints.accept_focus = (words.ex_style & kExStyleNoActivate) == 0;
  hints.input_passes_through = (words.ex_style & kExStyleTransparent) != 0;
  return hints;
}

void ApplyWindowStyle(Window& window, const WindowStyleWords& words) {
  window.SetHints(HintsFromStyle(words));
}

}  // namespace quorvane
