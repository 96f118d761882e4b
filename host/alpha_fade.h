// The window's transparency: set at once, or aimed at with a hover fade
// that turns the main window opaque while the pointer is near one of the
// program's visible windows (or one has the focus) and fades it back to the
// idle alpha when the pointer leaves.
#ifndef VELMORA_HOST_ALPHA_FADE_H_
#define VELMORA_HOST_ALPHA_FADE_H_

#include <cstdint>

#include "host/message_dispatcher.h"

namespace quorvane {

class AppHandler;
class BrowserView;

// Starts (or, for an idle alpha of 255 with the pointer away, stops) the
// 50 ms fade tick of `window`. A duration of 0 makes the tick change nothing.
void StartAlphaFade(AppHandler& handler, BrowserView& window, int alpha, int duration, int margin);

// The alpha `start` reaches towards `target` after `elapsed` of `duration`
// milliseconds (duration not 0), computed in 64 bits.
int FadeAlpha(int start, int target, std::int64_t elapsed, std::int64_t duration);

namespace receivers {

// The sender's alpha at once; the fade stays but changes nothing.
bool SetWindowAlpha(const PageMessage& message);
// The idle alpha, fade duration and hover margin of the fade.
bool SetWindowAlphaAim(const PageMessage& message);

}  // namespace receivers
}  // namespace quorvane

#endif  // VELMORA_HOST_ALPHA_FADE_H_
