// Browser views on WebKitGTK: one WebKitWebView in one GtkWindow per
// browser, all in one web context whose web process loads the program's
// extension.
#ifndef VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_HOST_H_
#define VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_HOST_H_

#include <map>
#include <memory>
#include <string>

#include "platform/browser_view.h"
#include "platform/page_channel.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;

namespace quorvane {

class WebKitBrowserView;

struct WebKitHostOptions {
  std::string exe_folder;        // handed to the extension; ends in "/"
  std::string extension_folder;  // where libvelmora-page.so is
  std::string data_folder;       // the web context's data and cache
  // Answers the pages' requests on their private channels (the desktop);
  // null: pages get no channel and their desktop calls fail at once.
  PageRequestHandler* page_requests = nullptr;
};

class WebKitBrowserHost {
 public:
  // Null when the web context cannot be made.
  static std::unique_ptr<WebKitBrowserHost> Create(const WebKitHostOptions& options,
                                                   const BrowserSettings& settings,
                                                   BrowserClient& client);
  WebKitBrowserHost(const WebKitBrowserHost&) = delete;
  WebKitBrowserHost& operator=(const WebKitBrowserHost&) = delete;
  ~WebKitBrowserHost();

  // A view in a hidden, transparent window, loading `uri`.
  BrowserView* CreateMainView(const std::string& uri, ShowState show_state);

  // Used by the views.
  BrowserClient& client() { return client_; }
  PageRequestHandler* page_requests() const { return page_requests_; }
  WebKitSettings* settings() { return settings_; }
  WebKitBrowserView* CreatePopupView(WebKitBrowserView& creator);
  void ForgetView(WebKitBrowserView* view);
  // Follows the program's online switch where the pages' request check
  // cannot: WebSocket handshakes never pass it, so while offline a content
  // rule blocks them.
  void SetOnline(bool online);

 private:
  WebKitBrowserHost(BrowserClient& client, WebKitWebContext* context, WebKitSettings* settings,
                    WebKitUserContentManager* content, PageRequestHandler* page_requests);

  BrowserClient& client_;
  WebKitWebContext* context_;
  WebKitSettings* settings_;
  WebKitUserContentManager* content_;
  WebKitUserContentFilter* offline_filter_ = nullptr;
  bool online_ = true;  // until the first SetOnline(false)
  PageRequestHandler* page_requests_;
  int next_view_id_ = 1;
  std::map<WebKitBrowserView*, std::unique_ptr<WebKitBrowserView>> views_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_WEBKIT_BROWSER_HOST_H_
