/*
 * Builds the WebKitGTK side of the browser: Create makes a website data manager under the data
 * folder and a web context that loads the extension with the exe folder as initialization data and
 * cancels every download. The host then owns that context, one settings object and one user
 * content manager given to every view. It starts offline with a compiled content rule added to
 * that manager, and SetOnline adds or removes it. Views are owned in views_, keyed by their own
 * address; ForgetView takes one out and deletes it from an idle callback.
 */
#include "platform/webkit/webkit_browser_host.h"

#include <webkit2/webkit2.h>

#include "platform/webkit/page_messages.h"
#include "platform/webkit/webkit_browser_view.h"

namespace quorvane {
namespace {

// Returns a new settings object owned by the caller; the font sizes are cast to guint32 as they
// are.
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

// An empty script at the start of every document of every frame. Running it
// gives each document its script context before any script of its own, so
// the extension judges every document that can run script, also one that
// never does (a page without scripts can still navigate its frame).
WebKitUserContentManager* NewUserContent() {
  // One manager for all views, so the start script and the offline filter apply to each of them.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new("void 0;", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager keeps its own reference to the script.
  webkit_user_script_unref(script);
  return content;
}

// While offline, a content rule blocks every WebSocket: its handshake never
// passes the pages' request check, but content rules see it.
constexpr char kOfflineRules[] =
    R"([{"trigger": {"url-filter": ".*", "resource-type": ["websocket"]}, "action": {"type": "block"}}])";

// Compiles the offline rule into `folder`; waits for WebKit, which compiles
// in the background (once, before any view exists). Null when it cannot.
WebKitUserContentFilter* CompileOfflineFilter(const std::string& folder) {
  // Shared with the completion callback through a pointer; it can live on the stack because the
  // loop below does not return until the callback has run.
  struct Compile {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    WebKitUserContentFilter* filter = nullptr;
  } compile;
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
  // Static bytes over the constant rule text; the size leaves out the closing NUL.
  GBytes* source = g_bytes_new_static(kOfflineRules, sizeof(kOfflineRules) - 1);
  webkit_user_content_filter_store_save(
      store, "velmora-offline", source, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto* done = static_cast<Compile*>(data);
        // No error is asked for, so a failed compile leaves filter null and SetOnline then never
        // adds a filter.
        done->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object),
                                                                     result, nullptr);
        g_main_loop_quit(done->loop);
      },
      &compile);
  // Runs the default main context until the callback quits the loop, so other sources attached
  // there may dispatch meanwhile.
  g_main_loop_run(compile.loop);
  g_main_loop_unref(compile.loop);
  g_bytes_unref(source);
  g_object_unref(store);
  return compile.filter;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

}  // namespace

// Folder names are appended directly, so data_folder must end in a separator: with /x/ the data
// goes to /x/data and the cache to /x/cache.
std::unique_ptr<WebKitBrowserHost> WebKitBrowserHost::Create(const WebKitHostOptions& options,
                                                             const BrowserSettings& settings,
                                                             BrowserClient& client) {
  std::string data = options.data_folder + "data";
  std::string cache = options.data_folder + "cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (manager == nullptr) return nullptr;
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager.
  g_object_unref(manager);
  if (context == nullptr) return nullptr;

  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_web_extensions_directory(context, options.extension_folder.c_str());
  GVariantBuilder init;
  g_variant_builder_init(&init, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&init, "{sv}", kExeFolderKey, g_variant_new_string(options.exe_folder.c_str()));
  // The builder's result is floating, so the context takes it over.
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_builder_end(&init));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);

  std::unique_ptr<WebKitBrowserHost> host(new WebKitBrowserHost(client, context, NewSettings(settings),
                                                                NewUserContent(), options.page_requests));
  // online_ starts true, so this SetOnline(false) adds the compiled filter; when compiling failed
  // it does nothing and online_ stays true.
  host->offline_filter_ = CompileOfflineFilter(options.data_folder + "filters");
  host->SetOnline(false);
  return host;
}

// Takes over one reference each of the context, settings and content manager, all released by the
// destructor.
WebKitBrowserHost::WebKitBrowserHost(BrowserClient& client, WebKitWebContext* context,
                                     WebKitSettings* settings, WebKitUserContentManager* content,
                                     PageRequestHandler* page_requests)
    : client_(client),
      context_(context),
      settings_(settings),
      content_(content),
      page_requests_(page_requests) {}

// Views go first, while the context, settings and manager they were made with still exist.
WebKitBrowserHost::~WebKitBrowserHost() {
  views_.clear();
  if (offline_filter_ != nullptr) webkit_user_content_filter_unref(offline_filter_);
  g_object_unref(content_);
  g_object_unref(settings_);
  g_object_unref(context_);
}

BrowserView* WebKitBrowserHost::CreateMainView(const std::string& uri, ShowState show_state) {
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                "settings", settings_, "user-content-manager", content_,
                                                nullptr));
  // The host owns the view through views_ and hands out only the raw pointer; ids rise from 1.
  auto view = std::make_unique<WebKitBrowserView>(*this, next_view_id_++, web_view, false);
  WebKitBrowserView* raw = view.get();
  views_[raw] = std::move(view);
  Window& window = raw->GetWindow();
  // Hidden and fully transparent until the page shows it and makes it opaque.
  window.SetOpacity(0.0);
  if (show_state == ShowState::kMinimized) window.Iconify();
  if (show_state == ShowState::kMaximized) gtk_window_maximize(static_cast<GtkTopLevelWindow&>(window).gtk_window());
  // The client hears of the view, with no creator, before its first load starts.
  client_.OnAfterCreated(*raw, nullptr);
  raw->LoadUri(uri);
  return raw;
}

// A popup takes its web context from its creator through related-view instead of context_; the
// client is told before and after it is made, and nothing is loaded here.
WebKitBrowserView* WebKitBrowserHost::CreatePopupView(WebKitBrowserView& creator) {
  client_.OnBeforePopup(creator);
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", creator.web_view(),
                                                "settings", settings_, "user-content-manager", content_,
                                                nullptr));
  auto view = std::make_unique<WebKitBrowserView>(*this, next_view_id_++, web_view, true);
  WebKitBrowserView* raw = view.get();
  views_[raw] = std::move(view);
  client_.OnAfterCreated(*raw, &creator);
  return raw;
}

void WebKitBrowserHost::SetOnline(bool online) {
  // Does nothing when the state is unchanged or there is no filter to add or remove.
  if (online == online_ || offline_filter_ == nullptr) return;
  online_ = online;
  if (online) {
    webkit_user_content_manager_remove_filter(content_, offline_filter_);
  } else {
    webkit_user_content_manager_add_filter(content_, offline_filter_);
  }
}

void WebKitBrowserHost::ForgetView(WebKitBrowserView* view) {
  auto found = views_.find(view);
  // A view the host no longer holds is ignored, so a second call for the same view does nothing.
  if (found == views_.end()) return;
  // Freed once the signal that closed it has finished.
  WebKitBrowserView* doomed = found->second.release();
  // The entry goes now, so views_ no longer lists the view while its deletion waits.
  views_.erase(found);
  g_idle_add(
      [](gpointer data) -> gboolean {
        delete static_cast<WebKitBrowserView*>(data);
        return G_SOURCE_REMOVE;
      },
      doomed);
}

}  // namespace quorvane
