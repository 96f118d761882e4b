// The page's window style words (the Windows style and extended style bits
// it sends) kept per window, and the window-manager hints they stand for.
// Bits without a counterpart here are kept and have no effect.
#ifndef VELMORA_HOST_WINDOW_STYLE_H_
#define VELMORA_HOST_WINDOW_STYLE_H_

#include <cstdint>

#include "platform/window.h"

namespace quorvane {

inline constexpr std::uint32_t kStyleCaption = 0x00C00000;     // title bar (border + dialog frame)
inline constexpr std::uint32_t kStyleThickFrame = 0x00040000;  // sizing border
inline constexpr std::uint32_t kStylePopup = 0x80000000;
inline constexpr std::uint32_t kExStyleTopmost = 0x00000008;
inline constexpr std::uint32_t kExStyleTransparent = 0x00000020;
inline constexpr std::uint32_t kExStyleToolWindow = 0x00000080;
inline constexpr std::uint32_t kExStyleAppWindow = 0x00040000;
inline constexpr std::uint32_t kExStyleLayered = 0x00080000;
inline constexpr std::uint32_t kExStyleNoActivate = 0x08000000;

struct WindowStyleWords {
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  bool operator==(const WindowStyleWords&) const = default;
};

// The words a main window starts with: an overlapped, sizable window with
// caption, clipping its children, layered (it is shown by its alpha).
inline constexpr WindowStyleWords kMainWindowStyle{0x06CF0000, kExStyleLayered};
// A popup's: a pop-up window that keeps above, stays out of the task bar and
// never takes the focus.
inline constexpr WindowStyleWords kPopupWindowStyle{
    0x86000000, kExStyleNoActivate | kExStyleToolWindow | kExStyleTopmost};

// Caption: decorated; thick frame: resizable; topmost: kept above; tool
// window without app window: out of the task bar; no-activate: no focus;
// transparent: input passes through.
WindowHints HintsFromStyle(const WindowStyleWords& words);

// Sets the window's hints from the words.
void ApplyWindowStyle(Window& window, const WindowStyleWords& words);

}  // namespace quorvane

#endif  // VELMORA_HOST_WINDOW_STYLE_H_
