// Popup menus as GtkMenus.
#ifndef VELMORA_PLATFORM_GTK_GTK_POPUP_MENUS_H_
#define VELMORA_PLATFORM_GTK_GTK_POPUP_MENUS_H_

#include "platform/popup_menu.h"

namespace quorvane {

// Shows a popup menu of the given entries at the pointer and returns the chosen entry's id, or
// nothing.
class GtkPopupMenus : public PopupMenus {
 public:
  std::optional<int> RunAtPointer(const std::vector<MenuEntry>& entries, Window* owner) override;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_POPUP_MENUS_H_
