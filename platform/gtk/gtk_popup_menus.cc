#include "platform/gtk/gtk_popup_menus.h"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_dialogs.h"

namespace quorvane {
namespace {

struct MenuRun {
  GMainLoop* loop = nullptr;
  std::optional<int> chosen;
};

void OnActivate(GtkMenuItem* item, gpointer data) {
  auto* run = static_cast<MenuRun*>(data);
  run->chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "velmora-menu-id"));
}

// GTK closes the menu before it activates the chosen entry: the loop ends
// once both have happened, whatever their order.
gboolean QuitLoop(gpointer data) {
  g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
  return G_SOURCE_REMOVE;
}
void OnDeactivate(GtkMenuShell*, gpointer data) { g_idle_add(QuitLoop, data); }

GtkWidget* BuildMenu(const std::vector<MenuEntry>& entries, MenuRun& run) {
  GtkWidget* menu = gtk_menu_new();
  for (const MenuEntry& entry : entries) {
    GtkWidget* item;
    if (entry.separator) {
      item = gtk_separator_menu_item_new();
    } else if (!entry.sub.empty()) {
      item = gtk_menu_item_new_with_label(entry.label.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildMenu(entry.sub, run));
    } else {
      if (entry.check_item) {
        item = gtk_check_menu_item_new_with_label(entry.label.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked ? TRUE : FALSE);
      } else {
        item = gtk_menu_item_new_with_label(entry.label.c_str());
      }
      gtk_widget_set_sensitive(item, entry.enabled ? TRUE : FALSE);
      g_object_set_data(G_OBJECT(item), "velmora-menu-id", GINT_TO_POINTER(entry.id));
      g_signal_connect(item, "activate", G_CALLBACK(OnActivate), &run);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  return menu;
}

}  // namespace

std::optional<int> GtkPopupMenus::RunAtPointer(const std::vector<MenuEntry>& entries, Window* owner) {
  if (entries.empty()) return std::nullopt;
  MenuRun run;
  GtkWidget* menu = BuildMenu(entries, run);
  g_object_ref_sink(menu);
  GtkWindow* parent = GtkWindowOf(owner);
  if (parent != nullptr) gtk_menu_set_screen(GTK_MENU(menu), gtk_window_get_screen(parent));
  g_signal_connect(menu, "deactivate", G_CALLBACK(OnDeactivate), &run);
  // The browser asks for its menu after the click's events are handled, so
  // there is no event to place the menu by: it goes where the pointer is.
  GdkScreen* screen = parent != nullptr ? gtk_window_get_screen(parent) : gdk_screen_get_default();
  GdkWindow* root = gdk_screen_get_root_window(screen);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_screen_get_display(screen)));
  GdkRectangle at = {0, 0, 1, 1};
  gdk_window_get_device_position(root, pointer, &at.x, &at.y, nullptr);
  gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         nullptr);
  // Without a pointer grab the menu does not show and would never close.
  if (gtk_widget_get_visible(menu)) {
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
  }
  g_signal_handlers_disconnect_by_data(menu, &run);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return run.chosen;
}

}  // namespace quorvane
