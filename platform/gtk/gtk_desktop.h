// The desktop on GTK and X11: GDK's monitors, XQueryPointer and
// XQueryKeymap, XTest for synthetic input, GTK's clipboard (read by
// callbacks, never in a nested loop), Xcursor's default size.
#ifndef VELMORA_PLATFORM_GTK_GTK_DESKTOP_H_
#define VELMORA_PLATFORM_GTK_GTK_DESKTOP_H_

#include <memory>

#include "platform/desktop.h"
#include "platform/gtk/sound_player.h"
#include "platform/gtk/x11_raw_key_watcher.h"

typedef struct _GdkDisplay GdkDisplay;
typedef struct _XDisplay Display;

namespace quorvane {

class GtkDesktop : public Desktop {
 public:
  // Null when GDK's default display is not an X11 display.
  static std::unique_ptr<GtkDesktop> Create();
  ~GtkDesktop() override;

  // Key presses of the whole display (shared with keyboard hooks); may be
  // null when XInput 2 is missing.
  X11RawKeyWatcher* key_watcher() const { return key_watcher_.get(); }
  // Another program's active window covers the primary monitor undecorated
  // (platform/gtk/x11_window_state.h).
  bool IsOtherProgramCoveringPrimary();

  std::vector<MonitorArea> Monitors() override;
  std::optional<ScreenPoint> PointerPosition() override;
  void WarpPointer(ScreenPoint position) override;
  bool IsKeyDown(std::uint16_t virtual_key) override;
  bool WasKeyPressed(std::uint16_t virtual_key) override;
  void SendKey(std::uint16_t virtual_key, bool down) override;
  void SendButton(int button, bool down) override;
  void SendWheelNotch(bool horizontal, int delta) override;
  std::optional<int> CursorSize() override;
  std::optional<int> DoubleClickTimeMs() override;
  void ReadClipboard(ClipboardWant want, ClipboardReply reply) override;
  bool WriteClipboard(const std::string& text, const std::optional<std::string>& html) override;
  void Bell() override;
  bool IsOtherProgramFullscreen() override;
  bool IsScreenSaverActive() override;
  void PlaySound(const std::string& path) override;
  std::optional<std::string> FileTypeIcon(const std::string& path) override;

 private:
  GtkDesktop(GdkDisplay* display, Display* xdisplay);
  // 0 when the key has no mapping or no key of the keyboard makes it.
  unsigned KeycodeOf(std::uint16_t virtual_key) const;
  void SendXButton(unsigned button, bool down);

  GdkDisplay* display_;
  Display* xdisplay_;
  std::unique_ptr<X11RawKeyWatcher> key_watcher_;
  SoundPlayer sound_player_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_DESKTOP_H_
