/*
 * Drives TrayCommands with a fake icon whose tray can come and go and a recording host. It checks
 * the add-once rule, tip cutting, which clicks reach the page, and the taskbar entry as trays
 * appear and leave. The fake keeps the events passed to Add so tests can fire clicks directly.
 * SetTrayPresent fires tray_changed the way a tray arriving or leaving would.
 */
#include "windows/tray_commands.h"

#include <gtest/gtest.h>

#include "common/text_conversion.h"
#include "windows/message_box_host_for_test.h"

namespace quorvane {
namespace {

// A tray icon and a tray that can come and go.
class FakeTrayIcon : public TrayIcon {
 public:
  void Add(const std::string& new_tip, Events new_events) override {
    ++add_count;
    exists = true;
    tip = new_tip;
    events = std::move(new_events);
  }
  void SetTip(const std::string& new_tip) override { tip = new_tip; }
  void Remove() override {
    exists = false;
    // With the events cleared, tray changes after removal reach no handler.
    events = {};
  }
  // Being in a tray needs both an added icon and a present tray.
  bool InTray() const override { return exists && tray_present; }

  void SetTrayPresent(bool present) {
    tray_present = present;
    if (events.tray_changed) events.tray_changed();
  }

  bool exists = false;
  bool tray_present = true;
  int add_count = 0;
  std::string tip;
  Events events;
};

class TrayCommandsTest : public ::testing::Test {
 protected:
  RecordingMessageBoxHost host;
  FakeTrayIcon icon;
  // Declared last so host and icon exist before the commands bind references to them.
  TrayCommands tray{host, icon};
};

TEST_F(TrayCommandsTest, AddOnceSetTipOnlyWhileItExistsRemoveBringsTheWindowBack) {
  // Before any add, setting the title and removing both do nothing, so the tip stays empty.
  tray.SetSystemTrayTitle("before");
  tray.RemoveSystemTray();
  EXPECT_FALSE(icon.exists);
  EXPECT_EQ(icon.tip, "");

  // A visible, non-iconified window is what lets removal present it, giving the count of one
  // below.
  host.main_window.visible = true;
  tray.AddSystemTray("first");
  tray.AddSystemTray("second");
  EXPECT_EQ(icon.add_count, 1);
  EXPECT_EQ(icon.tip, "first");
  EXPECT_TRUE(host.tray_icon_exists);
  EXPECT_TRUE(host.main_window.Hints().skip_taskbar);
  tray.SetSystemTrayTitle("changed");
  EXPECT_EQ(icon.tip, "changed");

  tray.RemoveSystemTray();
  EXPECT_FALSE(icon.exists);
  EXPECT_FALSE(host.tray_icon_exists);
  EXPECT_FALSE(host.main_window.Hints().skip_taskbar);
  EXPECT_EQ(host.main_window.present_count, 1);
}

TEST_F(TrayCommandsTest, TipIsCutAt127Utf16Units) {
  EXPECT_EQ(TrayTip(std::string(200, 'x')), std::string(127, 'x'));
  EXPECT_EQ(TrayTip("日記"), "日記");
  // A pair that the cut would halve is left out whole.
  const std::string emoji_after_126 = std::string(126, 'a') + "\xF0\x9F\x93\x94" + "z";
  // 126 units plus the two-unit pair plus 'z' make 129; the cut at 127 ends on the pair's first
  // half, which is dropped.
  EXPECT_EQ(TrayTip(emoji_after_126), std::string(126, 'a'));
  // With 125 units first the total is 128, so the cut at 127 keeps the pair whole.
  EXPECT_EQ(Utf8ToWide(TrayTip(std::string(125, 'a') + "\xF0\x9F\x93\x94" + "z")).size(), 127u);
}

TEST_F(TrayCommandsTest, ClicksReachThePageUnlessABoxOrTheTrayMenuIsOpen) {
  tray.AddSystemTray("tip");
  icon.events.double_click();
  icon.events.right_release();
  host.modal_box_open = true;
  icon.events.double_click();
  icon.events.right_release();
  host.modal_box_open = false;
  host.tray_menu_open = true;
  icon.events.double_click();
  icon.events.right_release();
  // Only the two calls made with neither a box nor the tray menu open are recorded.
  EXPECT_EQ(host.main_answers, (std::vector<std::string>{"onAppSystemTrayLButtonDoubleClick[]",
                                                         "onAppSystemTrayContext[]"}));
}

TEST_F(TrayCommandsTest, WithoutATrayTheWindowKeepsItsTaskbarEntry) {
  // With no tray from the start, the window keeps its taskbar entry and hiding it would strand it.
  icon.tray_present = false;
  host.main_window.visible = true;
  tray.AddSystemTray("tip");
  EXPECT_FALSE(host.main_window.Hints().skip_taskbar);
  EXPECT_TRUE(tray.HidingStrandsWindow());

  // A tray arrives: the window may leave the taskbar and hide.
  icon.SetTrayPresent(true);
  EXPECT_TRUE(host.main_window.Hints().skip_taskbar);
  EXPECT_FALSE(tray.HidingStrandsWindow());

  // The window is hidden in the tray, then the tray goes: the window comes
  // back as an iconified taskbar entry.
  host.main_window.visible = false;
  // OnTrayChanged runs here and, since the window is hidden while its icon is in no tray, shows it
  // and then iconifies it.
  icon.SetTrayPresent(false);
  EXPECT_FALSE(host.main_window.Hints().skip_taskbar);
  EXPECT_TRUE(host.main_window.visible);
  EXPECT_TRUE(host.main_window.iconified);
  EXPECT_TRUE(tray.HidingStrandsWindow());

  // After removal the icon no longer exists, so hiding strands nothing.
  tray.RemoveSystemTray();
  EXPECT_FALSE(tray.HidingStrandsWindow());
}

}  // namespace
}  // namespace quorvane
