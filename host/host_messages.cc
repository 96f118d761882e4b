/*
 * Receivers for page messages. Each reads positional arguments from the message and acts on the
 * sender's view or window, or on the handler, then returns a bool for its caller. Several forward
 * a request to the main frame as a script built with PageCall instead of answering the sender.
 * Popups are looked up by name through the handler.
 */
#include "host/host_messages.h"

#include <nlohmann/json.hpp>

#include "common/text_conversion.h"
#include "host/app_handler.h"
#include "host/main_window_events.h"
#include "host/page_call.h"
#include "platform/desktop.h"

namespace quorvane::receivers {
namespace {

Window& SenderWindow(const PageMessage& message) { return message.sender.GetWindow(); }

std::string StringArgument(const PageMessage& message, std::size_t index) {
  // Arguments are read by position, and get converts the entry to a string.
  return message.arguments[index].get<std::string>();
}

// Half-open test: the left and top edges are inside, but a point with x equal to right or y equal
// to bottom is outside.
bool Contains(const ScreenRect& rect, ScreenPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

}  // namespace

bool ViewSource(const PageMessage& message) {
  message.sender.ViewSource();
  return true;
}

bool ConnectOnline(const PageMessage& message) {
  message.handler.SetOnlineAllowed(message.arguments[0].get<bool>());
  return true;
}

bool OleInitialize(const PageMessage&) { return true; }

bool OleUninitialize(const PageMessage&) { return true; }

bool ExecuteJavaScript(const PageMessage& message) {
  message.sender.RunScript(StringArgument(message, 0));
  return true;
}

bool SetFocus(const PageMessage& message) {
  SenderWindow(message).PresentFocused();
  // The window is presented focused first, then the handler is told the sender became active.
  message.handler.Activate(message.sender, true, &message.sender);
  return false;
}

bool SetActive(const PageMessage& message) {
  BrowserView* main = message.handler.GetMainBrowser();
  // A missing or iconified main window is left alone, so neither message changes a minimized main
  // view.
  if (main != nullptr && !main->GetWindow().IsIconified())
    message.handler.Activate(*main, true, main);
  return false;
}

bool SetInactive(const PageMessage& message) {
  BrowserView* main = message.handler.GetMainBrowser();
  if (main != nullptr && !main->GetWindow().IsIconified())
    message.handler.Activate(*main, false, nullptr);
  return false;
}

bool SetCalcDpi(const PageMessage& message) {
  message.handler.set_calc_dpi(message.arguments[0].get<bool>());
  return true;
}

bool SetWindowRestore(const PageMessage& message) {
  Window& window = SenderWindow(message);
  // One step per message: a minimized window is deiconified, and only a window that is not
  // minimized but maximized is unmaximized.
  if (window.IsIconified()) {
    window.Deiconify();
  } else if (window.IsMaximized()) {
    window.Unmaximize();
  }
  return true;
}

bool SetMinimize(const PageMessage& message) {
  // Without the handler's watchdog armed, the request is accepted but nothing happens.
  if (!message.handler.watchdog_armed()) return true;
  // From the main page it is the user's minimize, asked for by the page.
  if (message.handler.IsMainBrowser(message.sender)) {
    RunSystemCommand(message.handler, SystemCommand::kMinimize);
  } else {
    SenderWindow(message).Iconify();
  }
  return true;
}

bool SetMaximize(const PageMessage& message) {
  SenderWindow(message).Maximize();
  return true;
}

bool SetWindowRestoreFromSystemTray(const PageMessage& message) {
  Window& window = SenderWindow(message);
  if (window.IsIconified()) {
    // Only a minimized window sends its page an onAppBeforeSize call; its flags are fixed except
    // the fourth, which reports whether the window is maximized. The window itself is not restored
    // here.
    message.sender.RunScript(PageCall("onAppBeforeSize")
                                 .Bool(true)
                                 .Bool(false)
                                 .Bool(false)
                                 .Bool(window.IsMaximized())
                                 .Bool(true)
                                 .Script());
  }
  return true;
}

bool SetCapture(const PageMessage& message) {
  SenderWindow(message).GrabPointer();
  return true;
}

bool Ignore(const PageMessage&) { return false; }

bool SQLRequestImage(const PageMessage& message) {
  const ValueTree& a = message.arguments;
  // Goes to the main frame, not the sender, carrying two strings and then two flags taken from the
  // arguments in order.
  message.handler.RunInMainFrame(PageCall("onAppSQLRequestImage")
                                     .String(a[0].get<std::string>())
                                     .String(a[1].get<std::string>())
                                     .Bool(a[2].get<bool>())
                                     .Bool(a[3].get<bool>())
                                     .Script());
  return false;
}

bool RequestImageRelease(const PageMessage& message) {
  message.handler.RunInMainFrame(PageCall("onAppRequestImageRelease")
                                     .String(StringArgument(message, 0))
                                     .String(StringArgument(message, 1))
                                     .Script());
  return false;
}

bool AskPopupMouseInOut(const PageMessage& message) {
  std::string name = StringArgument(message, 0);
  // An unknown popup name reports inside as true; a known popup reports false when there is no
  // desktop or no pointer position.
  bool inside = true;
  if (BrowserView* popup = message.handler.FindBrowserByName(Utf8ToWide(name))) {
    std::optional<ScreenPoint> pointer;
    if (Desktop* desktop = message.handler.desktop()) pointer = desktop->PointerPosition();
    inside = pointer.has_value() && Contains(popup->GetWindow().FrameRect(), *pointer);
  }
  message.handler.RunInMainFrame(
      PageCall("onAppAskPopupMouseInOut").String(name).Bool(inside).Script());
  return false;
}

bool ClosePopup(const PageMessage& message) {
  if (BrowserView* popup =
          message.handler.FindBrowserByName(Utf8ToWide(StringArgument(message, 0)))) {
    // A name that matches no browser closes nothing.
    popup->Close();
  }
  return false;
}

// From a popup too: every browser closes and the loop quits (a popup has no
// window state of its own to put back).
bool Close(const PageMessage& message) {
  // All browsers are closed before the handler is asked to quit.
  message.handler.CloseAllBrowsers();
  message.handler.Quit();
  return true;
}

}  // namespace quorvane::receivers
