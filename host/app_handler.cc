#include "host/app_handler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "host/document_trust.h"
#include "host/error_page.h"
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
    : environment_(std::move(environment)), message_boxes_(message_boxes), run_loop_(run_loop) {}

AppHandler::~AppHandler() {
  for (auto& [id, state] : window_states_) {
    if (state.main_loop_timer != 0 && clock() != nullptr) clock()->StopTimer(state.main_loop_timer);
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
  window_register_.push_back(WindowRecord{nullptr, next_popup_name_, false});
}

void AppHandler::OnAfterCreated(BrowserView& view, BrowserView* creator) {
  browsers_.push_back(&view);
  // The first view is the start page's; a later one is trusted only when the
  // page that made it is.
  bool trusted = creator == nullptr ? first_browser_pending_ : IsTrusted(*creator);
  if (trusted) trusted_views_[view.Id()] = true;
  PushPageState(view);

  if (first_browser_pending_) {
    first_browser_pending_ = false;
    window_register_.push_back(WindowRecord{&view, std::u16string(), false});
    // The start-up script runs when the start page's document commits: run
    // earlier, it would land in the empty document that the load replaces.
    startup_script_pending_ = true;
    return;
  }

  for (WindowRecord& record : window_register_) {
    if (record.name != next_popup_name_) continue;
    record.browser = &view;
    RunInMainFrame(PageCall("onAppCreatePopupWindow").String(record.name).Double(1.0).Double(1.0).Script());
    return;
  }
}

void AppHandler::OnBeforeClose(BrowserView& view) {
  auto listed = std::find(browsers_.begin(), browsers_.end(), &view);
  if (listed != browsers_.end()) browsers_.erase(listed);
  trusted_views_.erase(view.Id());
  auto state = window_states_.find(view.Id());
  if (state != window_states_.end()) {
    if (state->second.main_loop_timer != 0 && clock() != nullptr) clock()->StopTimer(state->second.main_loop_timer);
    window_states_.erase(state);
  }

  std::u16string name;
  for (auto record = window_register_.begin(); record != window_register_.end(); ++record) {
    if (record->browser == &view) {
      name = record->name;
      window_register_.erase(record);
      break;
    }
  }
  if (!browsers_.empty()) {
    browsers_.front()->RunScript(PageCall("onAppPopupClose").String(name).Script());
  }
  if (window_register_.empty()) Quit();
}

bool AppHandler::OnCloseRequested(BrowserView& view) {
  // The main window's close request goes to the page, which decides; a popup
  // simply closes.
  if (!IsMainBrowser(view)) return true;
  view.RunScript(DecodeLiteral(kCloseEvent));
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
