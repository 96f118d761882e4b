// Window over a GtkWindow.
#ifndef VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_
#define VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_

#include <gtk/gtk.h>

#include "platform/window.h"

namespace quorvane {

class GtkTopLevelWindow : public Window {
 public:
  // Does not take a reference: the window lives as long as its owner keeps
  // it, and this object with it.
  explicit GtkTopLevelWindow(GtkWindow* window) : window_(window) {}

  void Show() override;
  void Hide() override;
  bool IsVisible() const override;
  void Maximize() override;
  bool IsMaximized() const override;
  void Iconify() override;
  void SetOpacity(double opacity) override;
  double Opacity() const override;
  void SetTitle(const std::string& title) override;
  void Move(int x, int y) override;
  void Resize(int width, int height) override;

  GtkWindow* gtk_window() const { return window_; }

 private:
  GtkWindow* window_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_TOP_LEVEL_WINDOW_H_
