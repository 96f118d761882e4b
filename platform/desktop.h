// The desktop the program's windows live on: monitors, the pointer, the
// keyboard, synthetic input, the clipboard and the bell.
//
// The UI process owns the display and implements this on GTK and X11; the
// web process reaches the same interface over its page's private channel
// (platform/channel/remote_desktop.h). Coordinates are physical pixels: GDK's
// logical coordinates times the monitor's scale.
//
// Keys are Windows virtual-key codes (the page's numbers), mapped to keysyms
// by platform/input/virtual_key_table.h; a code without a mapping sends and
// reads nothing. Buttons follow the DOM's numbering (0 left, 1 middle,
// 2 right, 3 and 4 the extra buttons); any other number sends nothing.
#ifndef VELMORA_PLATFORM_DESKTOP_H_
#define VELMORA_PLATFORM_DESKTOP_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/screen_geometry.h"

namespace quorvane {

// One look at the clipboard. Texts are UTF-8.
struct ClipboardContent {
  // False when the clipboard could not be read at all (the owner did not
  // answer, or the UI process could not be reached).
  bool readable = false;
  std::optional<std::string> html;  // the "text/html" target, when asked for and offered
  std::optional<std::string> text;  // plain text, when offered
};

enum class ClipboardWant {
  kText,          // plain text only
  kHtmlThenText,  // "text/html", and plain text only when there is no HTML
};

class Desktop {
 public:
  // Called exactly once, either before ReadClipboard returns or later from
  // the UI thread's main loop; never from a nested loop.
  using ClipboardReply = std::function<void(const ClipboardContent&)>;

  virtual ~Desktop() = default;

  // Every monitor; empty when none is known.
  virtual std::vector<MonitorArea> Monitors() = 0;

  virtual std::optional<ScreenPoint> PointerPosition() = 0;
  // Moves the pointer without sending an input event.
  virtual void WarpPointer(ScreenPoint position) = 0;

  virtual bool IsKeyDown(std::uint16_t virtual_key) = 0;
  // Whether the key was pressed since the previous question about it.
  virtual bool WasKeyPressed(std::uint16_t virtual_key) = 0;

  virtual void SendKey(std::uint16_t virtual_key, bool down) = 0;
  virtual void SendButton(int button, bool down) = 0;
  // One wheel notch at the pointer: +120 is up (vertical) or right
  // (horizontal), -120 down or left, as Windows counts; other deltas send
  // nothing.
  virtual void SendWheelNotch(bool horizontal, int delta) = 0;

  // The pointer image's size in pixels; nullopt when unknown.
  virtual std::optional<int> CursorSize() = 0;
  virtual std::optional<int> DoubleClickTimeMs() = 0;

  virtual void ReadClipboard(ClipboardWant want, ClipboardReply reply) = 0;
  // Replaces the clipboard with `text`, and with `html` (the whole "HTML
  // Format" text the page built) as "text/html" when given. False when the
  // clipboard could not be taken.
  virtual bool WriteClipboard(const std::string& text, const std::optional<std::string>& html) = 0;

  virtual void Bell() = 0;

  // Whether another program's active window fills its screen
  // (_NET_WM_STATE_FULLSCREEN): a game or a presentation the program must
  // not disturb. The program's own windows never count.
  virtual bool IsOtherProgramFullscreen() = 0;
  virtual bool IsScreenSaverActive() = 0;
  // Starts playing a WAV file and returns at once, replacing a sound still
  // playing; rings the bell when the file cannot be played.
  virtual void PlaySound(const std::string& path) = 0;
  // The 16-pixel icon of the content type guessed from the file's name
  // alone (the file need not exist), as a "data:image/x-icon;base64," URL.
  virtual std::optional<std::string> FileTypeIcon(const std::string& path) = 0;
};

// The target a drag out of the window offers: the dragged files as URIs (in
// place of the file descriptor and file contents formats).
inline constexpr char kDragOutTarget[] = "text/uri-list";

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_DESKTOP_H_
