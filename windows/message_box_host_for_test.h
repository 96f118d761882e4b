// A program for the dialog commands' tests: records the flags as they change
// and the answers given.
#ifndef VELMORA_WINDOWS_MESSAGE_BOX_HOST_FOR_TEST_H_
#define VELMORA_WINDOWS_MESSAGE_BOX_HOST_FOR_TEST_H_

#include <string>
#include <vector>

#include "platform/fake/fake_window.h"
#include "windows/message_box_host.h"

namespace quorvane {

// Each setter for the watchdog, modal box, password lock and tray menu stores the value and
// appends a text to changes. This lets tests check order as well as final state. SetTrayIconExists
// records nothing.
class RecordingMessageBoxHost : public MessageBoxHost {
 public:
  // Setting has_main to false makes MainWindow return null, which drives the no-main-window path.
  Window* MainWindow() override { return has_main ? &main_window : nullptr; }
  void SetWatchdogArmed(bool armed) override {
    watchdog_armed = armed;
    changes.push_back(armed ? "watchdog armed" : "watchdog disarmed");
  }
  void SetModalBoxOpen(bool open) override {
    modal_box_open = open;
    changes.push_back(open ? "modal open" : "modal closed");
  }
  void SetPasswordLock(bool locked) override {
    password_lock = locked;
    changes.push_back(locked ? "locked" : "unlocked");
  }
  bool ModalBoxOpen() const override { return modal_box_open; }
  bool TrayMenuOpen() const override { return tray_menu_open; }
  bool TrayIconExists() const override { return tray_icon_exists; }
  void SetTrayIconExists(bool exists) override { tray_icon_exists = exists; }
  void SetTrayMenuOpen(bool open) override {
    tray_menu_open = open;
    changes.push_back(open ? "tray menu open" : "tray menu closed");
  }
  void AnswerMainPage(const PageAnswer& answer) override { main_answers.push_back(Text(answer)); }

  // An answer to the asking page, recorded as "function" + JSON arguments.
  AnswerToSender Sender() {
    // The returned function captures this, so it must not outlive the host.
    return [this](const PageAnswer& answer) { answers.push_back(Text(answer)); };
  }

  static std::string Text(const PageAnswer& answer) {
    // The arguments dump as a JSON array, for example onAppMessageBox plus [6,"t"] gives
    // onAppMessageBox[6,"t"].
    return answer.function + answer.arguments.dump();
  }

  bool has_main = true;
  FakeWindow main_window;
  // It starts armed, unlocked and with no box open, the state the commands must return to.
  bool watchdog_armed = true;
  bool modal_box_open = false;
  bool password_lock = false;
  bool tray_icon_exists = false;
  bool tray_menu_open = false;
  std::vector<std::string> changes;
  std::vector<std::string> answers;
  std::vector<std::string> main_answers;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_MESSAGE_BOX_HOST_FOR_TEST_H_
