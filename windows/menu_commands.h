// The page's context menu (kept as a tree, shown on every right click in any
// of the program's views) and its tray menu (shown on request).
#ifndef VELMORA_WINDOWS_MENU_COMMANDS_H_
#define VELMORA_WINDOWS_MENU_COMMANDS_H_

#include <vector>

#include "platform/popup_menu.h"
#include "windows/menu_spec.h"
#include "windows/message_box_host.h"

namespace quorvane {

class MenuCommands {
 public:
  MenuCommands(MessageBoxHost& host, PopupMenus& menus) : host_(host), menus_(menus) {}

  // "ShortcutMenu": the tree is replaced; ids start again at 0.
  void SetShortcutMenu(const ValueTree& list);
  // "ClearShortcutMenu".
  void ClearShortcutMenu();
  const std::vector<MenuItem>& shortcut_menu() const { return tree_; }

  // A right click at (x, y) in a view's coordinates: onAppBeforeShortcutMenu()
  // in the clicked page, then (unless the tree is empty) the menu; a choice
  // answers onAppShortcutMenu(command, x, y, tag) in the main page, and
  // onAppExitMenu() follows there whether or not one was chosen.
  void ShowShortcutMenu(Window* owner, int x, int y, const AnswerToSender& clicked_page);

  // "SystemTrayContext": the tray menu at the pointer; a choice answers
  // onAppCommand(id) in the main page with the id's low 16 bits.
  void SystemTrayContext(const ValueTree& list);

 private:
  MessageBoxHost& host_;
  PopupMenus& menus_;
  std::vector<MenuItem> tree_;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_MENU_COMMANDS_H_
