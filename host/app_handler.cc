#include "host/app_handler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "host/document_trust.h"
#include "host/error_page.h"
#include "host/main_window_events.h"
#include "host/message_dispatcher.h"
#include "host/page_call.h"
#include "host/start_page.h"
#include "platform/clock.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kStartupScriptPath = "velmora-source.dat?startup.js:";
constexpr StoredLiteral kStartupCall = "startup();";
constexpr StoredLiteral kCloseEvent = "onAppClose();";

}  // namespace

AppHandler::AppHandler(HostEnvironment environment, MessageBoxes& message_boxes, RunLoop& run_loop)
    : environment_(std::move(environment)), message_boxes_(message_boxes), run_loop_(run_loop) {
  activation_step_ = [this](BrowserView& window, bool active, BrowserView*) {
    MainWindowActivationStep(*this, window, active);
  };
}

AppHandler::~AppHandler() {
  for (auto& [id, state] : window_states_) StopWindowTimers(state);
  StopMainWindowTimers(*this);
}

void AppHandler::StopWindowTimers(WindowRecordState& state) {
  if (clock() == nullptr) return;
  for (unsigned* timer :
       {&state.main_loop_timer, &state.move_timer, &state.fade_timer, &state.top_timer}) {
    if (*timer != 0) clock()->StopTimer(*timer);
    *timer = 0;
  }
}

WindowRecordState& AppHandler::WindowStateOf(BrowserView& view) {
  auto found = window_states_.find(view.Id());
  if (found != window_states_.end()) return found->second;
  WindowRecordState state;
  state.style = IsMainBrowser(view) ? kMainWindowStyle : kPopupWindowStyle;
  return window_states_.emplace(view.Id(), state).first->second;
}

std::optional<IconPixels> AppHandler::DecodeIcon(const std::string& text) const {
  if (!environment_.decode_icon) return std::nullopt;
  return environment_.decode_icon(text);
}

void AppHandler::Activate(BrowserView& window, bool active, BrowserView* other) {
  if (activation_step_) activation_step_(window, active, other);
}

BrowserView* AppHandler::GetMainBrowser() const {
  return browsers_.empty() ? nullptr : browsers_.front();
}

bool AppHandler::IsMainBrowser(const BrowserView& view) const {
  return !browsers_.empty() && browsers_.front() == &view;
}

BrowserView* AppHandler::FindBrowserByName(const std::u16string& name) const {
  for (const WindowRecord& record : window_register_) {
    if (record.name == name) return record.browser;
  }
  return nullptr;
}

void AppHandler::OnBeforePopup(BrowserView&) {
  WindowRecord request;
  request.name = next_popup_name_;
  window_register_.push_back(std::move(request));
}

void AppHandler::OnAfterCreated(BrowserView& view, BrowserView* creator) {
  browsers_.push_back(&view);
  std::unique_ptr<WindowObserver>& receiver = window_receivers_[view.Id()];
  receiver = MakeWindowEventReceiver(*this, view);
  view.GetWindow().SetObserver(receiver.get());
  // The first view is the start page's; a later one is trusted only when the
  // page that made it is.
  bool trusted = creator == nullptr ? first_browser_pending_ : IsTrusted(*creator);
  if (trusted) trusted_views_[view.Id()] = true;
  PushPageState(view);

  if (first_browser_pending_) {
    first_browser_pending_ = false;
    WindowRecord entry;
    entry.browser = &view;
    window_register_.push_back(std::move(entry));
    // The start-up script runs when the start page's document commits: run
    // earlier, it would land in the empty document that the load replaces.
    startup_script_pending_ = true;
    return;
  }

  const double scale = popup_birth_step_ ? popup_birth_step_(view) : 1.0;
  for (WindowRecord& record : window_register_) {
    if (record.name != next_popup_name_) continue;
    if (record.browser != nullptr && !window_register_.empty()) {
      // The newer popup takes this entry; the one its request made stays
      // without a view until the displaced popup closes.
      WindowRecord& request = window_register_.back();
      if (&request != &record && request.browser == nullptr && request.name == record.name)
        request.left_by_displacing = record.browser->Id();
    }
    record.browser = &view;
    RunInMainFrame(
        PageCall("onAppCreatePopupWindow").String(record.name).Double(scale).Double(scale).Script());
    return;
  }
}

void AppHandler::OnBeforeClose(BrowserView& view) {
  auto listed = std::find(browsers_.begin(), browsers_.end(), &view);
  if (listed != browsers_.end()) browsers_.erase(listed);
  trusted_views_.erase(view.Id());
  auto state = window_states_.find(view.Id());
  if (state != window_states_.end()) {
    StopWindowTimers(state->second);
    window_states_.erase(state);
  }
  view.GetWindow().SetObserver(nullptr);
  window_receivers_.erase(view.Id());
  if (browsers_.empty()) StopMainWindowTimers(*this);

  std::u16string name;
  for (auto record = window_register_.begin(); record != window_register_.end(); ++record) {
    if (record->browser == &view) {
      name = record->name;
      window_register_.erase(record);
      break;
    }
  }
  // An entry left without a view by this view's displacement goes with it.
  std::erase_if(window_register_, [&view](const WindowRecord& record) {
    return record.browser == nullptr && record.left_by_displacing == view.Id();
  });
  if (!browsers_.empty()) {
    browsers_.front()->RunScript(PageCall("onAppPopupClose").String(name).Script());
  }
  if (window_register_.empty()) Quit();
}

bool AppHandler::OnCloseRequested(BrowserView& view) {
  // The main window's close request goes to every page, which decide; a
  // popup simply closes.
  if (!IsMainBrowser(view)) return true;
  const std::string close = DecodeLiteral(kCloseEvent);
  for (BrowserView* browser : std::vector<BrowserView*>(browsers_)) browser->RunScript(close);
  return false;
}

bool AppHandler::OnMainFrameResponse(BrowserView& view, const std::string&) {
  if (!IsMainBrowser(view)) return true;
  // The main browser loads its start page and never navigates away.
  return ++main_frame_responses_ == 1;
}

bool AppHandler::OnFrameResponse(BrowserView&, const std::string&, const std::string& content_security_policy) {
  // A frame's document that can run no script is never judged by the web
  // process; what it puts into its frame afterwards would be judged without
  // it. Such documents do not enter a frame.
  return !SandboxesAwayScripts(content_security_policy);
}

void AppHandler::OnLoadCommitted(BrowserView& view) {
  if (IsTrusted(view) && !IsProgramUrl(view.Uri(), environment_.exe_folder)) {
    trusted_views_.erase(view.Id());
    PushPageState(view);
  }
  if (startup_script_pending_ && IsMainBrowser(view)) {
    startup_script_pending_ = false;
    RunStartupScript(view);
  }
}

void AppHandler::RunStartupScript(BrowserView& view) {
  std::u16string script;
  int result = environment_.load_text
                   ? environment_.load_text(environment_.exe_folder + DecodeLiteral(kStartupScriptPath), &script)
                   : 30;
  if (result != 0) {
    message_boxes_.Show(nullptr, StartupFailureText(), kStartupFailureCaption, kMessageBoxOk);
    CloseAllBrowsers();
    return;
  }
  view.RunScript(WideToUtf8(script));
}

void AppHandler::OnLoadFinished(BrowserView& view) {
  if (!first_load_pending_) return;
  first_load_pending_ = false;
  view.RunScript(DecodeLiteral(kStartupCall));
}

void AppHandler::OnLoadFailed(BrowserView& view, const std::string& failing_uri,
                              const std::string& error_text, int error_code, bool aborted) {
  // In the main browser the error page would be a second main-frame document,
  // which the one-navigation rule refuses: the start page stays.
  if (aborted || IsMainBrowser(view)) return;
  view.ShowErrorPage(BuildLoadErrorPage(failing_uri, error_text, error_code), failing_uri);
}

void AppHandler::OnTitleChanged(BrowserView& view, const std::string& title) {
  view.GetWindow().SetTitle(title);
}

void AppHandler::OnPageMessage(BrowserView& view, const std::string& name, const ValueTree& arguments) {
  dispatcher_.Dispatch(*this, view, name, arguments);
}

PageState AppHandler::GetPageState(BrowserView& view) {
  return PageState{IsTrusted(view), online_allowed_, IsMainBrowser(view)};
}

bool AppHandler::OnContextMenu(BrowserView& view, int x, int y) {
  if (!context_menu_step_) return false;
  context_menu_step_(view, x, y);
  return true;
}

void AppHandler::OnForeignDocument(BrowserView& view) {
  if (trusted_views_.erase(view.Id()) != 0) PushPageState(view);
}

void AppHandler::SetOnlineAllowed(bool allowed) {
  online_allowed_ = allowed;
  for (BrowserView* view : browsers_) PushPageState(*view);
}

void AppHandler::CloseAllBrowsers() {
  // Closing changes the lists; close from a copy.
  std::vector<BrowserView*> open;
  for (const WindowRecord& record : window_register_) {
    if (record.browser != nullptr) open.push_back(record.browser);
  }
  for (BrowserView* view : open) {
    if (std::find(browsers_.begin(), browsers_.end(), view) != browsers_.end()) view->Close();
  }
}

void AppHandler::RunInMainFrame(const std::string& script) {
  if (BrowserView* main = GetMainBrowser()) main->RunScript(script);
}

void AppHandler::Quit() { run_loop_.Quit(); }

bool AppHandler::IsTrusted(const BrowserView& view) const {
  return trusted_views_.count(view.Id()) != 0;
}

void AppHandler::PushPageState(BrowserView& view) { view.SendPageState(GetPageState(view)); }

}  // namespace quorvane
