/*
 * Puts a GtkStatusIcon showing the picture at image_path_ in the tray and forwards three of its
 * signals to the Events callbacks given to Add. Add calls Remove first, so each object holds at
 * most one icon. Remove disconnects every handler connected with this object as data before hiding
 * and releasing the icon, so no signal reaches a destroyed object; the destructor calls it too.
 * Each handler copies its std::function before calling it, since the callback may call Remove,
 * which clears events_.
 */
#include "platform/gtk/gtk_tray_icon.h"

// GtkStatusIcon is deprecated in GTK 3 but is what speaks the XEmbed tray
// protocol that X11 trays understand.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace quorvane {

GtkTrayIcon::~GtkTrayIcon() { Remove(); }

void GtkTrayIcon::Add(const std::string& tip, Events events) {
  // Without this, a second Add would leave the old icon visible with handlers still pointing here.
  Remove();
  events_ = std::move(events);
  icon_ = gtk_status_icon_new_from_file(image_path_.c_str());
  gtk_status_icon_set_tooltip_text(icon_, tip.c_str());
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(OnPress), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(OnRelease), this);
  g_signal_connect(icon_, "notify::embedded", G_CALLBACK(OnEmbedded), this);
  gtk_status_icon_set_visible(icon_, TRUE);
}

void GtkTrayIcon::SetTip(const std::string& tip) {
  if (icon_ != nullptr) gtk_status_icon_set_tooltip_text(icon_, tip.c_str());
}

void GtkTrayIcon::Remove() {
  if (icon_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  icon_ = nullptr;
  events_ = {};
}

bool GtkTrayIcon::InTray() const {
  return icon_ != nullptr && gtk_status_icon_is_embedded(icon_);
}

gboolean GtkTrayIcon::OnPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<GtkTrayIcon*>(self);
  // Only a left double click acts; GTK sends GDK_2BUTTON_PRESS after the two single presses, and
  // returning TRUE stops GTK from handling any of them further.
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1 && tray->events_.double_click) {
    // The handler may remove the icon: keep the callback alive meanwhile.
    auto handler = tray->events_.double_click;
    handler();
  }
  return TRUE;
}

gboolean GtkTrayIcon::OnRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<GtkTrayIcon*>(self);
  // Button 3 is the right button, acted on at its release.
  if (event->button == 3 && tray->events_.right_release) {
    auto handler = tray->events_.right_release;
    handler();
  }
  return TRUE;
}

void GtkTrayIcon::OnEmbedded(GObject*, GParamSpec*, gpointer self) {
  auto* tray = static_cast<GtkTrayIcon*>(self);
  if (tray->events_.tray_changed) {
    auto handler = tray->events_.tray_changed;
    handler();
  }
}

}  // namespace quorvane

G_GNUC_END_IGNORE_DEPRECATIONS
