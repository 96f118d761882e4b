// What the dialog, picker, shell and tray commands need of the program: the
// main window, the flags the main window's own handling reads while a box is
// open, and a way to answer a page.
#ifndef VELMORA_WINDOWS_MESSAGE_BOX_HOST_H_
#define VELMORA_WINDOWS_MESSAGE_BOX_HOST_H_

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/value_tree.h"

namespace quorvane {

class Window;

// A page callback: "function(argument, ...);". The program writes strings as
// JSON literals, so no argument text can end its string.
struct PageAnswer {
  std::string function;
  ValueTree arguments;  // an array
};

// Runs an answer in the page that asked, if that page still exists when the
// answer is ready (a modal box may outlive it).
using AnswerToSender = std::function<void(const PageAnswer& answer)>;

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;

  // The main browser's window; null when there is none.
  virtual Window* MainWindow() = 0;
  // False while a message box or a file or folder dialog is open.
  virtual void SetWatchdogArmed(bool armed) = 0;
  // True while a message box or the password dialog is open.
  virtual void SetModalBoxOpen(bool open) = 0;
  virtual bool ModalBoxOpen() const = 0;
  // True from the password dialog's start until the right password is given.
  virtual void SetPasswordLock(bool locked) = 0;
  virtual bool TrayIconExists() const = 0;
  virtual void SetTrayIconExists(bool exists) = 0;
  virtual void SetTrayMenuOpen(bool open) = 0;
  virtual bool TrayMenuOpen() const = 0;
  // Runs an answer in the main browser's page, if there is one.
  virtual void AnswerMainPage(const PageAnswer& answer) = 0;
};

// Boxes nest (a page can ask for a second one while the first runs its own
// loop): a flag stays set while any box that set it is open.
class ModalCounts {
 public:
  explicit ModalCounts(MessageBoxHost& host) : host_(host) {}

  // A scope for the length of one modal call.
  class Scope {
   public:
    Scope(ModalCounts& counts, bool disarms_watchdog, bool marks_modal_box);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    ModalCounts& counts_;
    bool disarms_watchdog_;
    bool marks_modal_box_;
  };

  MessageBoxHost& host() { return host_; }

 private:
  MessageBoxHost& host_;
  int disarming_ = 0;
  int modal_boxes_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_MESSAGE_BOX_HOST_H_
