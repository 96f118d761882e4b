/*
 * Carries out the tray icon commands and keeps the main window's taskbar entry in step with the
 * icon. The host holds whether the icon exists. AddSystemTray sends clicks to the page and tray
 * changes to OnTrayChanged. Every change of the icon or the tray ends in UpdateTaskbarEntry, which
 * drops the entry only while the icon exists and a tray shows it.
 */
#include "windows/tray_commands.h"

#include "common/text_conversion.h"
#include "platform/window.h"

namespace quorvane {
namespace {

constexpr std::size_t kTipUnits = 127;

}  // namespace

std::string TrayTip(const std::string& title) {
  std::u16string text = Utf8ToWide(title);
  if (text.size() <= kTipUnits) return WideToUtf8(text);
  text.resize(kTipUnits);
  // A trailing 0xD800–0xDBFF unit is the first half of a pair the cut split: 126 ASCII units plus
  // a pair plus one more make 129, the cut keeps 127 ending in that half, and dropping it leaves
  // 126.
  if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  return WideToUtf8(text);
}

void TrayCommands::AddSystemTray(const std::string& title) {
  if (host_.TrayIconExists()) return;
  TrayIcon::Events events;
  // The handlers capture this, so these commands must outlive the events given to the icon.
  events.double_click = [this] {
    if (!host_.ModalBoxOpen() && !host_.TrayMenuOpen()) {
      host_.AnswerMainPage({"onAppSystemTrayLButtonDoubleClick", ValueTree::array()});
    }
  };
  events.right_release = [this] {
    if (!host_.ModalBoxOpen() && !host_.TrayMenuOpen()) {
      host_.AnswerMainPage({"onAppSystemTrayContext", ValueTree::array()});
    }
  };
  events.tray_changed = [this] { OnTrayChanged(); };
  icon_.Add(TrayTip(title), std::move(events));
  // The flag must be set before the update, because UpdateTaskbarEntry reads it to decide skip.
  host_.SetTrayIconExists(true);
  UpdateTaskbarEntry();
}

void TrayCommands::SetSystemTrayTitle(const std::string& title) {
  if (host_.TrayIconExists()) icon_.SetTip(TrayTip(title));
}

void TrayCommands::RemoveSystemTray() {
  if (!host_.TrayIconExists()) return;
  icon_.Remove();
  host_.SetTrayIconExists(false);
  UpdateTaskbarEntry();
  Window* main = host_.MainWindow();
  // Only a window that is shown and not iconified is brought forward.
  if (main != nullptr && main->IsVisible() && !main->IsIconified()) main->PresentFocused();
}

bool TrayCommands::HidingStrandsWindow() const {
  return host_.TrayIconExists() && !icon_.InTray();
}

void TrayCommands::OnTrayChanged() {
  UpdateTaskbarEntry();
  Window* main = host_.MainWindow();
  // The tray went away with the window hidden in it: bring the window back
  // as a taskbar entry.
  if (main != nullptr && HidingStrandsWindow() && !main->IsVisible()) {
    main->Show();
    main->Iconify();
  }
}

void TrayCommands::UpdateTaskbarEntry() {
  Window* main = host_.MainWindow();
  if (main == nullptr) return;
  WindowHints hints = main->Hints();
  const bool skip = host_.TrayIconExists() && icon_.InTray();
  if (hints.skip_taskbar == skip) return;
  hints.skip_taskbar = skip;
  main->SetHints(hints);
}

}  // namespace quorvane
