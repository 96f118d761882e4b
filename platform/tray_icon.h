// One icon in the desktop's notification area (a system tray).
#ifndef VELMORA_PLATFORM_TRAY_ICON_H_
#define VELMORA_PLATFORM_TRAY_ICON_H_

#include <functional>
#include <string>

namespace quorvane {

class TrayIcon {
 public:
  struct Events {
    std::function<void()> double_click;   // left button
    std::function<void()> right_release;  // right button let go
    std::function<void()> tray_changed;   // a tray took the icon or let it go
  };

  virtual ~TrayIcon() = default;

  // Makes the icon (replacing one there is) with its tool tip.
  virtual void Add(const std::string& tip, Events events) = 0;
  virtual void SetTip(const std::string& tip) = 0;
  virtual void Remove() = 0;
  // Whether a tray shows the icon now. Without a tray the icon exists but
  // nobody sees it.
  virtual bool InTray() const = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_TRAY_ICON_H_
