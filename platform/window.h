// A top-level window as the host sees it: the main window or a popup's.
#ifndef VELMORA_PLATFORM_WINDOW_H_
#define VELMORA_PLATFORM_WINDOW_H_

#include <string>

namespace quorvane {

class Window {
 public:
  virtual ~Window() = default;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void Maximize() = 0;
  virtual bool IsMaximized() const = 0;
  virtual void Iconify() = 0;

  // 0 is fully transparent, 1 opaque. Without a compositor the window can
  // only be shown or hidden, so the value is kept and has no visible effect.
  virtual void SetOpacity(double opacity) = 0;
  virtual double Opacity() const = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void Move(int x, int y) = 0;
  virtual void Resize(int width, int height) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WINDOW_H_
