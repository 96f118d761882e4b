// A top-level window as the host sees it: the main window or a popup's.
//
// Rectangles and sizes are physical pixels on the desktop (platform/desktop.h):
// the toolkit's logical pixels times the window's scale. The frame rectangle
// is the whole window with the window manager's decorations; the client size
// is the part the page draws in. Without a window manager both are the same.
#ifndef VELMORA_PLATFORM_WINDOW_H_
#define VELMORA_PLATFORM_WINDOW_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/icon_image.h"
#include "common/screen_geometry.h"

namespace quorvane {

struct WindowSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const WindowSize&) const = default;
};

// What the window manager is asked to let the user do with the window and
// how it shows it. Each field maps onto one X hint.
struct WindowHints {
  bool decorated = true;              // title bar and borders
  bool resizable = true;              // borders that resize
  bool keep_above = false;            // above ordinary windows
  bool skip_taskbar = false;          // no task-bar or pager entry
  bool accept_focus = true;           // takes the keyboard focus when clicked or shown
  bool input_passes_through = false;  // an empty input shape: clicks reach what lies below
  bool operator==(const WindowHints&) const = default;
};

// Limits of the frame size; a missing one leaves the toolkit's own.
struct WindowSizeLimits {
  std::optional<WindowSize> min;
  std::optional<WindowSize> max;
  bool operator==(const WindowSizeLimits&) const = default;
};

// The iconified and maximized flags of a window's state.
struct WindowStateFlags {
  bool iconified = false;
  bool maximized = false;
  bool operator==(const WindowStateFlags&) const = default;
};

// The part of the frame a move or resize by the window manager drags.
enum class WindowDragEdge {
  kMove,
  kTopLeft,
  kTop,
  kTopRight,
  kLeft,
  kRight,
  kBottomLeft,
  kBottom,
  kBottomRight,
};

// What the user, the window manager or the program did to a window. Called
// on the UI thread from the toolkit's events.
class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  // Moved or resized.
  virtual void OnWindowConfigured() = 0;
  // The window took or lost the keyboard focus.
  virtual void OnWindowFocusChanged(bool focused) = 0;
  // Iconified, maximized or restored; `by_program` when the change answers
  // this program's own Iconify, Deiconify, Maximize or Unmaximize.
  virtual void OnWindowStateChanged(WindowStateFlags before, WindowStateFlags after,
                                    bool by_program) = 0;
  // The window's pixels per logical pixel changed (it went to a monitor of
  // another scale, or the monitor's scale changed).
  virtual void OnWindowScaleChanged() = 0;
};

// A key going down in a window.
struct KeyDown {
  // The keysym without modifiers, as the key's first level names it.
  std::uint32_t keysym = 0;
  // Whether Alt or Ctrl was held as the key went down (the key itself aside).
  bool alt = false;
  bool control = false;
};

// What a popup's procedure sees of its window, before the window's own
// handling (which still gets every event). An empty function reports
// nothing. Focus changes go to the WindowObserver.
struct WindowEvents {
  // A key went down (auto-repeats too): once for each press the window
  // system delivers, however often the toolkit hands that press round.
  std::function<void(const KeyDown& key)> key_pressed;
  // The window became the active window, or stopped being it.
  std::function<void(bool active)> activation_changed;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  // Shows the window (and deiconifies it) and gives it the keyboard focus.
  virtual void PresentFocused() = 0;

  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  virtual bool IsMaximized() const = 0;
  virtual void Iconify() = 0;
  virtual void Deiconify() = 0;
  virtual bool IsIconified() const = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;

  // 0 is fully transparent, 1 opaque. Without a compositor the window can
  // only be shown or hidden, so the value is kept and has no visible effect.
  virtual void SetOpacity(double opacity) = 0;
  virtual double Opacity() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  // The top-left corner of the frame, physical pixels.
  virtual void Move(int x, int y) = 0;
  // The client size, physical pixels.
  virtual void Resize(int width, int height) = 0;

  virtual ScreenRect FrameRect() const = 0;
  virtual WindowSize ClientSize() const = 0;
  // Moves and sizes the frame so that it covers `frame` (the client area
  // shrinks by the decorations).
  virtual void SetFrameRect(const ScreenRect& frame) = 0;

  virtual void SetHints(const WindowHints& hints) = 0;
  virtual WindowHints Hints() const = 0;
  virtual void SetSizeLimits(const WindowSizeLimits& limits) = 0;

  // The small icon; null (or an empty picture) removes it.
  virtual void SetIcon(const IconPixels* icon) = 0;

  // The window's system menu (restore, move, size, minimize, maximize,
  // close) at a desktop point.
  virtual void ShowSystemMenu(ScreenPoint at) = 0;

  // Routes every pointer event to this window, also outside it, until a
  // button is released, Escape is pressed or a few seconds pass. False when
  // the pointer cannot be grabbed (another program holds it, or the window
  // is not shown).
  virtual bool GrabPointer() = 0;
  virtual void ReleasePointer() = 0;
  // Whether the grab of GrabPointer still holds.
  virtual bool HoldsPointer() const = 0;
  // Whether a pointer button is held down now.
  virtual bool IsPointerButtonDown() const = 0;

  // Hands a move or resize from the pointer's place to the window manager,
  // as if the left button had been pressed on that part of the frame.
  virtual void BeginManagerDrag(WindowDragEdge edge) = 0;
  // The frame without the invisible borders a client-drawn frame keeps for
  // its shadow; nullopt when the window has none.
  virtual std::optional<ScreenRect> VisibleFrameRect() const = 0;

  // Puts the window directly beneath another program's active window;
  // nothing when the active window is the program's own or unknown.
  virtual void LowerBelowActiveWindow() = 0;

  // One observer at a time; null removes it. It must outlive the window or
  // be removed first.
  virtual void SetObserver(WindowObserver* observer) = 0;
  virtual bool HasFocus() const = 0;

  // Popups.
  // Keeps the window above `owner`, going with it; null: no owner.
  virtual void SetTransientFor(Window* owner) = 0;
  // Gives the content the keyboard focus, without showing or raising the
  // window; also a window that does not take the focus when clicked or
  // shown.
  virtual void FocusContent() = 0;
  // Takes the keyboard focus off the content: the page sees it leave.
  virtual void UnfocusContent() = 0;
  // Moves the frame's corner, then hands `placed` the corner where the
  // window really is once the move has been applied (at once while hidden).
  // `placed` is dropped when the window goes first.
  virtual void MoveAndReport(int x, int y, std::function<void(ScreenPoint corner)> placed) = 0;
  // Replaces the observer of the window's input.
  virtual void ObserveEvents(WindowEvents events) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WINDOW_H_
