// One WebKitWebView in its own GtkWindow, raising the BrowserClient events.
#ifndef VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_VIEW_H_
#define VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_VIEW_H_

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/browser_view.h"
#include "platform/gtk/gtk_top_level_window.h"

namespace quorvane {

class PageChannelServer;
class WebKitBrowserHost;

class WebKitBrowserView : public BrowserView {
 public:
  // Takes ownership of the floating `web_view`; `is_popup` windows start
  // undecorated, kept above, out of the task bar and without focus.
  WebKitBrowserView(WebKitBrowserHost& host, int id, WebKitWebView* web_view, bool is_popup);
  WebKitBrowserView(const WebKitBrowserView&) = delete;
  WebKitBrowserView& operator=(const WebKitBrowserView&) = delete;
  ~WebKitBrowserView() override;

  int Id() const override { return id_; }
  std::string Uri() const override;
  void RunScript(const std::string& script) override;
  void ShowErrorPage(const std::string& html, const std::string& failing_uri) override;
  void SendPageState(const PageState& state) override;
  void ViewSource() override;
  void Close() override;
  Window& GetWindow() override { return *window_; }

  WebKitWebView* web_view() const { return web_view_; }
  void LoadUri(const std::string& uri);

 private:
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void OnTitle(WebKitWebView*, GParamSpec*, gpointer self);
  static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  static void OnScriptClose(WebKitWebView*, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void OnDestroy(GtkWidget*, gpointer self);

  // Answers the page's channel requests only while the page is trusted.
  class TrustedPageRequests;

  // The answer to the page's creation: its state, and the page's end of a
  // new private channel in the message's file list (no channel when nothing
  // answers page requests).
  WebKitUserMessage* NewPageStateReply();

  WebKitBrowserHost& host_;
  const int id_;
  GtkWidget* gtk_window_;
  WebKitWebView* web_view_;
  std::unique_ptr<GtkTopLevelWindow> window_;
  bool load_failed_ = false;
  bool closed_ = false;
  std::unique_ptr<TrustedPageRequests> page_requests_;
  std::unique_ptr<PageChannelServer> channel_server_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_VIEW_H_
