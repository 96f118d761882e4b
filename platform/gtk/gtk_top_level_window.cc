#include "platform/gtk/gtk_top_level_window.h"

namespace quorvane {

void GtkTopLevelWindow::Show() { gtk_widget_show(GTK_WIDGET(window_)); }

void GtkTopLevelWindow::Hide() { gtk_widget_hide(GTK_WIDGET(window_)); }

bool GtkTopLevelWindow::IsVisible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }

void GtkTopLevelWindow::Maximize() {
  gtk_window_maximize(window_);
  gtk_widget_show(GTK_WIDGET(window_));
}

bool GtkTopLevelWindow::IsMaximized() const { return gtk_window_is_maximized(window_); }

void GtkTopLevelWindow::Iconify() { gtk_window_iconify(window_); }

void GtkTopLevelWindow::SetOpacity(double opacity) {
  gtk_widget_set_opacity(GTK_WIDGET(window_), opacity);
}

double GtkTopLevelWindow::Opacity() const { return gtk_widget_get_opacity(GTK_WIDGET(window_)); }

void GtkTopLevelWindow::SetTitle(const std::string& title) {
  // GTK wants valid UTF-8; a page title always is, but be safe.
  if (g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr)) {
    gtk_window_set_title(window_, title.c_str());
  }
}

void GtkTopLevelWindow::Move(int x, int y) { gtk_window_move(window_, x, y); }

void GtkTopLevelWindow::Resize(int width, int height) {
  gtk_window_resize(window_, width > 0 ? width : 1, height > 0 ? height : 1);
}

}  // namespace quorvane
