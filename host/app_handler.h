// The UI process's client of every browser view: the browser list (the first
// is the main browser), the window register that names popup windows, the
// start-up of the page, navigation and load rules, titles, and the receiver
// of the page's forwarded calls.
#ifndef VELMORA_HOST_APP_HANDLER_H_
#define VELMORA_HOST_APP_HANDLER_H_

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/icon_image.h"
#include "common/value_tree.h"
#include "host/main_window_state.h"
#include "host/message_dispatcher.h"
#include "host/window_state.h"
#include "platform/browser_view.h"
#include "platform/message_box.h"
#include "platform/run_loop.h"

namespace quorvane {

class Clock;
class Desktop;

struct HostEnvironment {
  // The program folder, ending in "/".
  std::string exe_folder;
  // Loads a file or an archive member as text; 0 on success (a Windows code
  // otherwise).
  std::function<int(const std::string& path, std::u16string* text)> load_text;
  // Monitors and the pointer; null: none known.
  Desktop* desktop = nullptr;
  // Timers of the UI thread; null: no main-loop tick.
  Clock* clock = nullptr;
  // Whether another program's active window covers the primary monitor
  // without a frame (a full-screen program that does not say so). Empty:
  // never.
  std::function<bool()> other_program_covers_primary;
  // The page's ".ico" text (base64, optionally behind the data URL prefix)
  // as a 16 x 16 icon; nullopt for text that is no usable icon. Empty: no
  // text is.
  std::function<std::optional<IconPixels>(const std::string& text)> decode_icon;
};

// The main window procedure's activation step: `window`'s browser is
// activated (or deactivated), `other` the browser named with it.
using ActivationStep = std::function<void(BrowserView& window, bool active, BrowserView* other)>;

struct WindowRecord {
  BrowserView* browser = nullptr;  // null until the popup's view exists
  std::u16string name;             // empty for the main window
  bool focusable = false;
  bool info_flag = false;  // kept for the page
  // A request whose view went to an older entry of the same name leaves
  // this entry without a view; it goes when the displaced view closes.
  int left_by_displacing = 0;  // the displaced view's id; 0: none
};

// What a popup's birth does to its window (where it is parked), answering
// the scale of the monitor it was parked on.
using PopupBirthStep = std::function<double(BrowserView& popup)>;


class AppHandler : public BrowserClient {
 public:
  AppHandler(HostEnvironment environment, MessageBoxes& message_boxes, RunLoop& run_loop);
  AppHandler(const AppHandler&) = delete;
  AppHandler& operator=(const AppHandler&) = delete;
  ~AppHandler() override;

  // BrowserClient.
  void OnBeforePopup(BrowserView& creator) override;
  void OnAfterCreated(BrowserView& view, BrowserView* creator) override;
  void OnBeforeClose(BrowserView& view) override;
  bool OnCloseRequested(BrowserView& view) override;
  bool OnMainFrameResponse(BrowserView& view, const std::string& uri) override;
  bool OnFrameResponse(BrowserView& view, const std::string& uri,
                       const std::string& content_security_policy) override;
  void OnLoadCommitted(BrowserView& view) override;
  void OnLoadFinished(BrowserView& view) override;
  void OnLoadFailed(BrowserView& view, const std::string& failing_uri,
                    const std::string& error_text, int error_code, bool aborted) override;
  void OnTitleChanged(BrowserView& view, const std::string& title) override;
  void OnPageMessage(BrowserView& view, const std::string& name, const ValueTree& arguments) override;
  PageState GetPageState(BrowserView& view) override;
  void OnForeignDocument(BrowserView& view) override;
  bool OnContextMenu(BrowserView& view, int x, int y) override;

  BrowserView* GetMainBrowser() const;
  bool IsMainBrowser(const BrowserView& view) const;
  // The browser of the first register entry with that exact name.
  BrowserView* FindBrowserByName(const std::u16string& name) const;
  // Closes every registered browser without asking its page.
  void CloseAllBrowsers();
  // Runs a page callback in the main browser's main frame, if there is one.
  void RunInMainFrame(const std::string& script);
  // Ends the program's run.
  void Quit();

  const std::vector<BrowserView*>& browsers() const { return browsers_; }
  const std::vector<WindowRecord>& window_register() const { return window_register_; }

  bool online_allowed() const { return online_allowed_; }
  void SetOnlineAllowed(bool allowed);
  bool shown_once() const { return shown_once_; }
  void set_shown_once() { shown_once_ = true; }
  bool calc_dpi() const { return calc_dpi_; }
  void set_calc_dpi(bool on) { calc_dpi_ = on; }
  // False while a message box or file dialog of the program is open.
  bool watchdog_armed() const { return watchdog_armed_; }
  void set_watchdog_armed(bool armed) { watchdog_armed_ = armed; }
  void set_next_popup_name(std::u16string name) { next_popup_name_ = std::move(name); }

  // The receiver table; app/ registers the rows carried out elsewhere.
  MessageDispatcher& message_dispatcher() { return dispatcher_; }
  Desktop* desktop() const { return environment_.desktop; }
  Clock* clock() const { return environment_.clock; }
  bool OtherProgramCoversPrimary() const {
    return environment_.other_program_covers_primary && environment_.other_program_covers_primary();
  }
  // The icon of the page's ".ico" text; nullopt for no usable icon.
  std::optional<IconPixels> DecodeIcon(const std::string& text) const;

  WindowCommandSettings& window_settings() { return window_settings_; }
  // The window commands' record of the view's window, made on first use with
  // the style words of a main window or a popup.
  WindowRecordState& WindowStateOf(BrowserView& view);

  // What the main window's events, the move loop, the fade and the
  // keep-on-top watch remember.
  MainWindowState& main_window_state() { return main_window_state_; }

  void set_activation_step(ActivationStep step) { activation_step_ = std::move(step); }
  // Runs the activation step, when one is set.
  void Activate(BrowserView& window, bool active, BrowserView* other);

  // The register for the popup commands, which change names and flags.
  std::vector<WindowRecord>& window_register() { return window_register_; }
  void set_popup_birth_step(PopupBirthStep step) { popup_birth_step_ = std::move(step); }

  // The modal-box flag and the password lock are main_window_state()'s
  // modal_open and keep_minimized.
  bool tray_icon_exists() const { return tray_icon_exists_; }
  void set_tray_icon_exists(bool exists) { tray_icon_exists_ = exists; }
  // True while the tray icon's menu is shown.
  bool tray_menu_open() const { return tray_menu_open_; }
  void set_tray_menu_open(bool open) { tray_menu_open_ = open; }

  // Shows the page's context menu for a right click at (x, y) in the view;
  // without one the browser's own menu shows.
  using ContextMenuStep = std::function<void(BrowserView& view, int x, int y)>;
  void set_context_menu_step(ContextMenuStep step) { context_menu_step_ = std::move(step); }

 private:
  bool IsTrusted(const BrowserView& view) const;
  void PushPageState(BrowserView& view);
  void RunStartupScript(BrowserView& view);
  void StopWindowTimers(WindowRecordState& state);

  HostEnvironment environment_;
  MessageBoxes& message_boxes_;
  RunLoop& run_loop_;

  bool online_allowed_ = false;
  bool shown_once_ = false;
  bool calc_dpi_ = false;
  bool watchdog_armed_ = true;

  MessageDispatcher dispatcher_;
  WindowCommandSettings window_settings_;
  std::map<int, WindowRecordState> window_states_;  // by view id
  MainWindowState main_window_state_;
  // Each window's events reach the handler through its receiver, by view id.
  std::map<int, std::unique_ptr<WindowObserver>> window_receivers_;
  ActivationStep activation_step_;
  PopupBirthStep popup_birth_step_;

  std::vector<BrowserView*> browsers_;
  std::vector<WindowRecord> window_register_;
  std::u16string next_popup_name_;

  // Views whose pages may get the App_* functions, by view id. A view made by
  // an untrusted page, or one whose main frame left the program's documents,
  // is not in the set and never comes back.
  std::map<int, bool> trusted_views_;

  bool tray_icon_exists_ = false;
  bool tray_menu_open_ = false;
  ContextMenuStep context_menu_step_;

  bool first_browser_pending_ = true;
  bool startup_script_pending_ = false;
  bool first_load_pending_ = true;
  int main_frame_responses_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_HOST_APP_HANDLER_H_
