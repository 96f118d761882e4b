// One page view and the events it raises: the seam between the host and the
// embedded browser.
#ifndef VELMORA_PLATFORM_BROWSER_VIEW_H_
#define VELMORA_PLATFORM_BROWSER_VIEW_H_

#include <string>

#include "common/value_tree.h"
#include "platform/window.h"

namespace quorvane {

enum class ShowState { kNormal = 1, kMinimized = 2, kMaximized = 3 };

struct BrowserSettings {
  int default_font_size = 16;
  int default_fixed_font_size = 16;
  bool javascript_can_access_clipboard = true;
  bool javascript_can_open_windows_automatically = true;
};

// What the page's web process is told about its documents.
struct PageState {
  bool trusted = false;  // the program's own: App_* functions may be installed
  bool online = false;   // requests other than file: ones may go out
  bool start_page_only = false;  // the top-level frame holds the start page only
};

class BrowserView {
 public:
  virtual ~BrowserView() = default;

  // Unique for the life of the process, never reused.
  virtual int Id() const = 0;
  // The main frame's current address.
  virtual std::string Uri() const = 0;
  // Runs a script in the main frame; results and errors are dropped.
  virtual void RunScript(const std::string& script) = 0;
  // Replaces the failed load of `failing_uri` by `html`.
  virtual void ShowErrorPage(const std::string& html, const std::string& failing_uri) = 0;
  virtual void SendPageState(const PageState& state) = 0;
  // Opens a read-only window on the text of the main frame's document.
  virtual void ViewSource() = 0;
  // Closes the view and its window without asking the page.
  virtual void Close() = 0;
  virtual Window& GetWindow() = 0;
};

// Implemented by the host; the browser layer calls it on the UI thread.
class BrowserClient {
 public:
  virtual ~BrowserClient() = default;

  // A page asked for a new window; the popup view follows with
  // OnAfterCreated unless its creation fails.
  virtual void OnBeforePopup(BrowserView& creator) = 0;
  virtual void OnAfterCreated(BrowserView& view, BrowserView* creator) = 0;
  // The view is about to go; it must not be used after this returns.
  virtual void OnBeforeClose(BrowserView& view) = 0;
  // The window of the view was asked to close by the user; true lets it.
  virtual bool OnCloseRequested(BrowserView& view) = 0;

  // A response for the main frame's document arrived; false cancels the
  // navigation before the new document replaces the old one.
  virtual bool OnMainFrameResponse(BrowserView& view, const std::string& uri) = 0;
  // A response for a frame's document inside the page arrived, with its
  // Content-Security-Policy header values joined by ","; false cancels it.
  virtual bool OnFrameResponse(BrowserView& view, const std::string& uri,
                               const std::string& content_security_policy) = 0;
  virtual void OnLoadCommitted(BrowserView& view) = 0;
  virtual void OnLoadFinished(BrowserView& view) = 0;
  virtual void OnLoadFailed(BrowserView& view, const std::string& failing_uri,
                            const std::string& error_text, int error_code, bool aborted) = 0;
  virtual void OnTitleChanged(BrowserView& view, const std::string& title) = 0;

  // A page call forwarded by the web process.
  virtual void OnPageMessage(BrowserView& view, const std::string& name,
                             const ValueTree& arguments) = 0;
  virtual PageState GetPageState(BrowserView& view) = 0;
  // The web process found a document that is not the program's in the
  // view's top-level frame.
  virtual void OnForeignDocument(BrowserView& view) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_BROWSER_VIEW_H_
