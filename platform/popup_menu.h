// Menus that pop up at the pointer and block until they close.
#ifndef VELMORA_PLATFORM_POPUP_MENU_H_
#define VELMORA_PLATFORM_POPUP_MENU_H_

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class Window;

struct MenuEntry {
  int id = 0;
  std::string label;
  bool separator = false;
  bool check_item = false;  // shown with a check box, ticked when `checked`
  bool checked = false;
  bool enabled = true;
  std::vector<MenuEntry> sub;  // not empty: the entry opens a submenu
};

class PopupMenus {
 public:
  virtual ~PopupMenus() = default;

  // Shows the entries at the pointer and runs a nested loop until the menu
  // closes. The id of the chosen entry; nullopt when none was chosen or the
  // menu could not be shown. An empty list shows nothing.
  virtual std::optional<int> RunAtPointer(const std::vector<MenuEntry>& entries, Window* owner) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_POPUP_MENU_H_
