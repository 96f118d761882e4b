/*
 * Connects the popup commands of windows/ to the handler: each popup row of PopupCommands becomes
 * a message receiver, and the handler's popup birth step runs the same commands object.
 * HandlerPopupHost is the commands' only view of the handler, reading and editing the handler's
 * window register by position and its per-view style words. One shared Popups object is held by
 * every registered lambda, so it lives as long as the handler's table keeps any of them.
 * PageCallbackScript turns a callback into a script line run in the main frame.
 */
#include "app/popup_receivers.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "host/app_handler.h"
#include "host/page_call.h"
#include "host/window_style.h"
#include "windows/popup_commands.h"

namespace quorvane {
namespace {

// The popups' view of the handler.
class HandlerPopupHost : public PopupHost {
 public:
  // Entries are addressed by their position in the handler's window register, so an index stays
  // meaningful only while that vector is unchanged.
  explicit HandlerPopupHost(AppHandler& handler) : handler_(handler) {}

  std::size_t EntryCount() const override { return handler_.window_register().size(); }
  // Linear scan; with duplicate names the first entry wins, and no match gives nullopt.
  std::optional<std::size_t> FindEntry(const std::u16string& name) const override {
    const std::vector<WindowRecord>& entries = handler_.window_register();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == name) return i;
    }
    return std::nullopt;
  }
  // Matches by pointer identity of the view, not by any property of it.
  std::optional<std::size_t> FindEntryOf(const BrowserView& view) const override {
    const std::vector<WindowRecord>& entries = handler_.window_register();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].browser == &view) return i;
    }
    return std::nullopt;
  }
  // Index must be below EntryCount(), as FindEntry and FindEntryOf return.
  std::u16string EntryName(std::size_t index) const override {
    return handler_.window_register()[index].name;
  }
  BrowserView* EntryView(std::size_t index) const override {
    return handler_.window_register()[index].browser;
  }
  void SetEntryInfo(std::size_t index, const std::u16string& name, bool focusable,
                    bool info_flag) override {
    WindowRecord& entry = handler_.window_register()[index];
    entry.name = name;
    entry.focusable = focusable;
    entry.info_flag = info_flag;
  }
  void SetEntryFocusable(std::size_t index, bool focusable) override {
    handler_.window_register()[index].focusable = focusable;
  }
  void SetNextPopupName(const std::u16string& name) override { handler_.set_next_popup_name(name); }
  BrowserView* MainView() const override { return handler_.GetMainBrowser(); }
  bool CalcDpi() const override { return handler_.calc_dpi(); }
  Desktop* GetDesktop() const override { return handler_.desktop(); }
  // Returns a reference into the handler's per-view state, so the caller's edits land there; they
  // reach the window only when ApplyStyle runs afterwards.
  std::uint32_t& StyleWord(BrowserView& view, StyleWordKind kind) override {
    WindowStyleWords& words = handler_.WindowStateOf(view).style;
    return kind == StyleWordKind::kStyle ? words.style : words.ex_style;
  }
  void ApplyStyle(BrowserView& view) override {
    ApplyWindowStyle(view.GetWindow(), handler_.WindowStateOf(view).style);
  }
  void RunInMainPage(const PageCallback& callback) override {
    handler_.RunInMainFrame(PageCallbackScript(callback));
  }
  void ActivateMainFor(BrowserView& popup) override {
    if (BrowserView* main = handler_.GetMainBrowser()) handler_.Activate(*main, true, &popup);
  }

 private:
  AppHandler& handler_;
};

// What the wiring keeps alive for as long as the handler's table holds it.
struct Popups {
  // host is declared before commands, so it is built first and commands receives a finished host.
  explicit Popups(AppHandler& handler) : host(handler), commands(host) {}
  HandlerPopupHost host;
  PopupCommands commands;
};

}  // namespace

// Unsigned is tested before integer because an unsigned JSON number also counts as an integer;
// arguments that are null, arrays or objects are dropped. For arguments ["a", true, 3, 1.5] the
// call gets String, Bool, Int, Double in that order.
std::string PageCallbackScript(const PageCallback& callback) {
  PageCall call(callback.function);
  for (const ValueTree& argument : callback.arguments) {
    if (argument.is_string()) {
      call.String(argument.get<std::string>());
    } else if (argument.is_boolean()) {
      call.Bool(argument.get<bool>());
    } else if (argument.is_number_unsigned()) {
      // A value above the int64 maximum wraps to a negative number in this cast.
      call.Int(static_cast<int64_t>(argument.get<std::uint64_t>()));
    } else if (argument.is_number_integer()) {
      call.Int(argument.get<std::int64_t>());
    } else if (argument.is_number_float()) {
      call.Double(argument.get<double>());
    }
  }
  return call.Script();
}

void WirePopupReceivers(AppHandler& handler) {
  // Each lambda below copies this pointer, which keeps the host and commands alive after this
  // function returns.
  auto popups = std::make_shared<Popups>(handler);
  for (const PopupCommands::Row& row : PopupCommands::Rows()) {
    handler.message_dispatcher().Register(row.message, [popups, &row](const PageMessage& message) {
      return popups->commands.Run(row, message.arguments);
    });
  }
  handler.set_popup_birth_step(
      [popups](BrowserView& popup) { return popups->commands.OnPopupCreated(popup); });
}

}  // namespace quorvane
