// The tray icon ("AddSystemTray", "SetSystemTrayTitle", "RemoveSystemTray"):
// while it exists the main window leaves the taskbar, but only while a tray
// shows the icon, so that the window can always be reached.
#ifndef VELMORA_WINDOWS_TRAY_COMMANDS_H_
#define VELMORA_WINDOWS_TRAY_COMMANDS_H_

#include <string>

#include "platform/tray_icon.h"
#include "windows/message_box_host.h"

namespace quorvane {

// The tip as the tray shows it: at most 127 UTF-16 units, never half a pair.
std::string TrayTip(const std::string& title);

class TrayCommands {
 public:
  TrayCommands(MessageBoxHost& host, TrayIcon& icon) : host_(host), icon_(icon) {}

  // Once: a second call changes nothing, not even the tip.
  void AddSystemTray(const std::string& title);
  // Only while the icon exists.
  void SetSystemTrayTitle(const std::string& title);
  // The window gets its taskbar entry back and, when shown, comes forward.
  void RemoveSystemTray();

  // Whether hiding the main window now would leave no way back to it: the
  // icon exists but no tray shows it. The window is iconified instead.
  bool HidingStrandsWindow() const;

 private:
  void OnTrayChanged();
  void UpdateTaskbarEntry();

  MessageBoxHost& host_;
  TrayIcon& icon_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_TRAY_COMMANDS_H_
