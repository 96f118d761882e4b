/*
 * Drives MenuCommands with ScriptedMenus, a PopupMenus that records each entry list and owner it
 * is given, can run a callback while open, and returns a preset choice. The tests cover the
 * shortcut tree's id numbering and type checks, and which page receives each answer. They also
 * check that the answer comes from the tree that was shown even if the page replaces it, and cover
 * the tray menu's 16-bit ids and open flag.
 */
#include "windows/menu_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "windows/message_box_host_for_test.h"

namespace quorvane {
namespace {

// A menu whose user picks a preset id (or nothing), recording what it showed.
class ScriptedMenus : public PopupMenus {
 public:
  std::optional<int> RunAtPointer(const std::vector<MenuEntry>& entries, Window* owner) override {
    shown.push_back(entries);
    owners.push_back(owner);
    // Lets a test act while the menu is open, as a page could before the user picks.
    if (while_open) while_open();
    return pick;
  }

  std::optional<int> pick;
  std::vector<std::vector<MenuEntry>> shown;
  std::vector<Window*> owners;
  std::function<void()> while_open;
};

// The string element takes no id, so the ids run A 0, separator 1, B 2, B's child C 3 and the last
// object 4. That object's label, command and enabled have the wrong types and keep their defaults,
// while its tag is read.
const ValueTree kTree = ValueTree::parse(R"([
  {"label": "A", "command": "cmd-a", "tag": "tag-a", "checked": true},
  {"separator": true, "label": "ignored"},
  {"label": "B", "command": "cmd-b", "enabled": false, "checked": true,
   "sub": [{"label": "C", "command": "say \"hi\"\\n'x'\nnext"}]},
  "not an object",
  {"label": 5, "command": ["x"], "enabled": "no", "tag": "t"}
])");

class MenuCommandsTest : public ::testing::Test {
 protected:
  RecordingMessageBoxHost host;
  ScriptedMenus menus;
  MenuCommands commands{host, menus};
  FakeWindow view_window;
};

TEST_F(MenuCommandsTest, IdsAreGivenDepthFirstAndValuesOfTheWrongTypeIgnored) {
  commands.SetShortcutMenu(kTree);
  const std::vector<MenuItem>& tree = commands.shortcut_menu();
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_EQ(tree[0].id, 0);
  EXPECT_EQ(tree[1].id, 1);
  EXPECT_TRUE(tree[1].separator);
  EXPECT_EQ(tree[2].id, 2);
  ASSERT_EQ(tree[2].sub.size(), 1u);
  EXPECT_EQ(tree[2].sub[0].id, 3);
  EXPECT_EQ(tree[3].id, 4);
  EXPECT_EQ(tree[3].label, "");
  EXPECT_EQ(tree[3].command, "");
  EXPECT_TRUE(tree[3].enabled);
  EXPECT_EQ(tree[3].tag, "t");
  EXPECT_EQ(FindMenuItem(tree, 3), &tree[2].sub[0]);
  EXPECT_EQ(FindMenuItem(tree, 9), nullptr);

  // What the menu shows: a check item for A; B's check and greying ignored
  // because it opens a submenu.
  const std::vector<MenuEntry> entries = ToMenuEntries(tree);
  EXPECT_TRUE(entries[0].check_item && entries[0].checked);
  EXPECT_FALSE(entries[2].check_item);
  EXPECT_TRUE(entries[2].enabled);
  EXPECT_EQ(entries[2].sub.at(0).label, "C");

  // A new tree starts again at 0.
  commands.SetShortcutMenu(ValueTree::parse(R"([{"label": "Z"}])"));
  EXPECT_EQ(commands.shortcut_menu().at(0).id, 0);
  commands.SetShortcutMenu(ValueTree::parse(R"([{"label": "Y", "enabled": false}])"));
  EXPECT_FALSE(ToMenuEntries(commands.shortcut_menu()).at(0).enabled);
}

TEST_F(MenuCommandsTest, AChoiceAnswersTheMainPageThenTheMenuEnds) {
  commands.SetShortcutMenu(kTree);
  // Id 3 is C, whose command holds quotes, a backslash and a newline. C has no tag, hence the
  // empty string in the answer.
  menus.pick = 3;
  commands.ShowShortcutMenu(&view_window, 12, 34, host.Sender());
  // Only the before-menu call goes to the clicked page; the choice and the end go to the main
  // page.
  EXPECT_EQ(host.answers, std::vector<std::string>{"onAppBeforeShortcutMenu[]"});
  EXPECT_EQ(host.main_answers,
            (std::vector<std::string>{R"(onAppShortcutMenu["say \"hi\"\\n'x'\nnext",12,34,""])",
                                      "onAppExitMenu[]"}));
  EXPECT_EQ(menus.owners, std::vector<Window*>{&view_window});
}

TEST_F(MenuCommandsTest, NoChoiceOrAnUnknownIdOnlyEndsTheMenu) {
  commands.SetShortcutMenu(kTree);
  for (std::optional<int> pick : {std::optional<int>(), std::optional<int>(77)}) {
    host.main_answers.clear();
    menus.pick = pick;
    // No choice, or an id like 77 that FindMenuItem does not find, sends only onAppExitMenu.
    commands.ShowShortcutMenu(&view_window, 1, 2, host.Sender());
    EXPECT_EQ(host.main_answers, std::vector<std::string>{"onAppExitMenu[]"});
  }
}

TEST_F(MenuCommandsTest, TheShownTreeAnswersEvenIfThePageReplacesItMeanwhile) {
  commands.SetShortcutMenu(kTree);
  menus.pick = 0;
  // Clearing the tree while the menu is open must not change the answer, which comes from the copy
  // that was shown.
  menus.while_open = [&] { commands.ClearShortcutMenu(); };
  commands.ShowShortcutMenu(&view_window, 0, 0, host.Sender());
  EXPECT_EQ(host.main_answers.at(0), R"(onAppShortcutMenu["cmd-a",0,0,"tag-a"])");
}

TEST_F(MenuCommandsTest, AnEmptyTreeShowsNothingButThePageIsStillTold) {
  // Both lists parse to empty trees, the second because none of its elements are objects.
  for (const char* list : {"[]", R"(["x", 1])"}) {
    commands.SetShortcutMenu(ValueTree::parse(list));
    commands.ShowShortcutMenu(&view_window, 0, 0, host.Sender());
  }
  commands.SetShortcutMenu(kTree);
  commands.ClearShortcutMenu();
  commands.ShowShortcutMenu(&view_window, 0, 0, host.Sender());
  EXPECT_TRUE(menus.shown.empty());
  EXPECT_EQ(host.answers, std::vector<std::string>(3, "onAppBeforeShortcutMenu[]"));
  // An empty tree returns before the menu, so not even onAppExitMenu is sent.
  EXPECT_TRUE(host.main_answers.empty());
}

TEST_F(MenuCommandsTest, TrayMenuSendsTheLow16BitsOfTheIdWhileTheFlagIsHeld) {
  // Only id, label and separator are read, so checked, enabled and the submenu are dropped. The
  // fractional id and the one beyond 32 bits fall back to 0.
  const ValueTree list = ValueTree::parse(R"([
    {"id": 70000, "label": "Open", "checked": true, "enabled": false},
    {"separator": true},
    {"label": "No id", "sub": [{"id": 1}]},
    {"id": 1.5, "label": "Fraction"},
    {"id": 4294967296, "label": "Too big"}
  ])");
  bool open_while_shown = false;
  menus.while_open = [&] { open_while_shown = host.tray_menu_open; };
  struct Case {
    std::optional<int> pick;
    std::vector<std::string> answers;
  };
  // 70000 keeps its low 16 bits: 70000 - 65536 = 4464. -1 becomes 65535 as an unsigned value, and
  // no choice sends nothing.
  const Case cases[] = {
      {70000, {"onAppCommand[4464]"}},
      {0, {"onAppCommand[0]"}},
      {-1, {"onAppCommand[65535]"}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    host.main_answers.clear();
    menus.pick = c.pick;
    commands.SystemTrayContext(list);
    EXPECT_EQ(host.main_answers, c.answers);
  }
  // The tray flag was set while the menu ran and cleared after it.
  EXPECT_TRUE(open_while_shown);
  EXPECT_FALSE(host.tray_menu_open);
  const std::vector<MenuEntry>& shown = menus.shown.at(0);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].id, 70000);
  EXPECT_FALSE(shown[0].check_item);
  EXPECT_TRUE(shown[0].enabled);
  EXPECT_TRUE(shown[1].separator);
  EXPECT_EQ(shown[2].id, 0);
  EXPECT_TRUE(shown[2].sub.empty());
  EXPECT_EQ(shown[3].id, 0);
  EXPECT_EQ(shown[4].id, 0);
}

}  // namespace
}  // namespace quorvane
