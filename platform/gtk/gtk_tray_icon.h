// The tray icon as a GtkStatusIcon (the XEmbed system tray protocol).
#ifndef VELMORA_PLATFORM_GTK_GTK_TRAY_ICON_H_
#define VELMORA_PLATFORM_GTK_GTK_TRAY_ICON_H_

#include <gtk/gtk.h>

#include "platform/tray_icon.h"

namespace quorvane {

class GtkTrayIcon : public TrayIcon {
 public:
  // `image_path`: the picture the icon shows.
  explicit GtkTrayIcon(std::string image_path) : image_path_(std::move(image_path)) {}
  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;
  ~GtkTrayIcon() override;

  void Add(const std::string& tip, Events events) override;
  void SetTip(const std::string& tip) override;
  void Remove() override;
  bool InTray() const override;

 private:
  static gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void OnEmbedded(GObject*, GParamSpec*, gpointer self);

  std::string image_path_;
  GtkStatusIcon* icon_ = nullptr;
  Events events_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_TRAY_ICON_H_
