// The page's menus as item lists: the context menu's tree, kept until the
// page replaces it, and the tray menu, read anew for each showing.
#ifndef VELMORA_WINDOWS_MENU_SPEC_H_
#define VELMORA_WINDOWS_MENU_SPEC_H_

#include <string>
#include <vector>

#include "common/value_tree.h"
#include "platform/popup_menu.h"

namespace quorvane {

struct MenuItem {
  int id = 0;
  std::string command;
  std::string label;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
  std::string tag;
  std::vector<MenuItem> sub;
};

// Appends the context-menu entries of `list` (an array of objects) to
// `items`. Ids are given from `counter` in depth-first order, a parent before
// its children. Elements that are not objects, and values of the wrong type,
// are skipped.
void ParseMenuSpec(std::vector<MenuItem>& items, const ValueTree& list, int& counter);

// The first entry with that id, depth first; null for none.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, int id);

// The tray menu: "id", "label" and "separator" of each object; no submenus.
std::vector<MenuItem> ParseTrayMenu(const ValueTree& list);

// The entries as the menu shows them: a check box where "checked" is set,
// greyed where "enabled" is false (neither for an entry with a submenu).
std::vector<MenuEntry> ToMenuEntries(const std::vector<MenuItem>& items);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_MENU_SPEC_H_
