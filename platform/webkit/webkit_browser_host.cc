#include "platform/webkit/webkit_browser_host.h"

#include <webkit2/webkit2.h>

#include "platform/webkit/page_messages.h"
#include "platform/webkit/webkit_browser_view.h"

namespace quorvane {
namespace {

WebKitSettings* NewSettings(const BrowserSettings& settings) {
  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_default_font_size(web_settings, static_cast<guint32>(settings.default_font_size));
  webkit_settings_set_default_monospace_font_size(web_settings,
                                                  static_cast<guint32>(settings.default_fixed_font_size));
  webkit_settings_set_javascript_can_access_clipboard(web_settings, settings.javascript_can_access_clipboard);
  webkit_settings_set_javascript_can_open_windows_automatically(
      web_settings, settings.javascript_can_open_windows_automatically);
  return web_settings;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

}  // namespace

std::unique_ptr<WebKitBrowserHost> WebKitBrowserHost::Create(const WebKitHostOptions& options,
                                                             const BrowserSettings& settings,
                                                             BrowserClient& client) {
  std::string data = options.data_folder + "data";
  std::string cache = options.data_folder + "cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (manager == nullptr) return nullptr;
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  if (context == nullptr) return nullptr;

  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_web_extensions_directory(context, options.extension_folder.c_str());
  GVariantBuilder init;
  g_variant_builder_init(&init, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&init, "{sv}", kExeFolderKey, g_variant_new_string(options.exe_folder.c_str()));
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_builder_end(&init));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);

  return std::unique_ptr<WebKitBrowserHost>(
      new WebKitBrowserHost(client, context, NewSettings(settings), options.page_requests));
}

WebKitBrowserHost::WebKitBrowserHost(BrowserClient& client, WebKitWebContext* context,
                                     WebKitSettings* settings, PageRequestHandler* page_requests)
    : client_(client), context_(context), settings_(settings), page_requests_(page_requests) {}

WebKitBrowserHost::~WebKitBrowserHost() {
  views_.clear();
  g_object_unref(settings_);
  g_object_unref(context_);
}

BrowserView* WebKitBrowserHost::CreateMainView(const std::string& uri, ShowState show_state) {
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                "settings", settings_, nullptr));
  auto view = std::make_unique<WebKitBrowserView>(*this, next_view_id_++, web_view, false);
  WebKitBrowserView* raw = view.get();
  views_[raw] = std::move(view);
  Window& window = raw->GetWindow();
  // Hidden and fully transparent until the page shows it and makes it opaque.
  window.SetOpacity(0.0);
  if (show_state == ShowState::kMinimized) window.Iconify();
  if (show_state == ShowState::kMaximized) gtk_window_maximize(static_cast<GtkTopLevelWindow&>(window).gtk_window());
  client_.OnAfterCreated(*raw, nullptr);
  raw->LoadUri(uri);
  return raw;
}

WebKitBrowserView* WebKitBrowserHost::CreatePopupView(WebKitBrowserView& creator) {
  client_.OnBeforePopup(creator);
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", creator.web_view(),
                                                "settings", settings_, nullptr));
  auto view = std::make_unique<WebKitBrowserView>(*this, next_view_id_++, web_view, true);
  WebKitBrowserView* raw = view.get();
  views_[raw] = std::move(view);
  client_.OnAfterCreated(*raw, &creator);
  return raw;
}

void WebKitBrowserHost::ForgetView(WebKitBrowserView* view) {
  auto found = views_.find(view);
  if (found == views_.end()) return;
  // Freed once the signal that closed it has finished.
  WebKitBrowserView* doomed = found->second.release();
  views_.erase(found);
  g_idle_add(
      [](gpointer data) -> gboolean {
        delete static_cast<WebKitBrowserView*>(data);
        return G_SOURCE_REMOVE;
      },
      doomed);
}

}  // namespace quorvane
