#include "windows/menu_commands.h"

#include "platform/window.h"

namespace quorvane {

void MenuCommands::SetShortcutMenu(const ValueTree& list) {
  tree_.clear();
  int counter = 0;
  ParseMenuSpec(tree_, list, counter);
}

void MenuCommands::ClearShortcutMenu() { tree_.clear(); }

void MenuCommands::ShowShortcutMenu(Window* owner, int x, int y,
                                    const AnswerToSender& clicked_page) {
  clicked_page({"onAppBeforeShortcutMenu", ValueTree::array()});
  if (tree_.empty()) return;
  // The page may replace the tree while the menu is open: answer from the
  // tree that was shown.
  const std::vector<MenuItem> shown = tree_;
  const std::optional<int> chosen = menus_.RunAtPointer(ToMenuEntries(shown), owner);
  if (chosen) {
    if (const MenuItem* item = FindMenuItem(shown, *chosen)) {
      host_.AnswerMainPage({"onAppShortcutMenu", ValueTree::array({item->command, x, y, item->tag})});
    }
  }
  host_.AnswerMainPage({"onAppExitMenu", ValueTree::array()});
}

void MenuCommands::SystemTrayContext(const ValueTree& list) {
  const std::vector<MenuItem> items = ParseTrayMenu(list);
  Window* main = host_.MainWindow();
  // Forward, as a shown window is before its menu; a minimised one stays so.
  if (main != nullptr && main->IsVisible() && !main->IsIconified()) main->PresentFocused();
  host_.SetTrayMenuOpen(true);
  const std::optional<int> chosen = menus_.RunAtPointer(ToMenuEntries(items), main);
  host_.SetTrayMenuOpen(false);
  if (chosen) {
    const unsigned command = static_cast<unsigned>(*chosen) & 0xFFFFu;
    host_.AnswerMainPage({"onAppCommand", ValueTree::array({command})});
  }
}

}  // namespace quorvane
