// A window that only records what was asked of it.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_
#define VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_

#include <string>

#include "platform/window.h"

namespace quorvane {

class FakeWindow : public Window {
 public:
  void Show() override { visible = true; ++show_count; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  void Maximize() override { maximized = true; visible = true; ++maximize_count; }
  bool IsMaximized() const override { return maximized; }
  void Iconify() override { iconified = true; }
  void SetOpacity(double value) override { opacity = value; }
  double Opacity() const override { return opacity; }
  void SetTitle(const std::string& text) override { title = text; }
  void Move(int new_x, int new_y) override { x = new_x; y = new_y; }
  void Resize(int new_width, int new_height) override { width = new_width; height = new_height; }

  bool visible = false;
  bool maximized = false;
  bool iconified = false;
  int show_count = 0;
  int maximize_count = 0;
  double opacity = 1.0;
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_WINDOW_H_
