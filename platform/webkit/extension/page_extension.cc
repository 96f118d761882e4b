/*
 * Runs in WebKit's web process. Each new page gets PageData and sends the UI process a
 * page-created message. The reply attaches the page's socket channel and sets its trust, online
 * and start-page flags. Whenever a document's window appears in the default script world, the
 * shared DocumentJudge judges it. On trusted pages, program documents get the host's install hook
 * once per script context. Every request passes through OnSendRequest, which blocks non-local
 * requests while the page is offline. StartPageExtension sets up g_extension, which every callback
 * reads, before connecting any signal.
 */
#include "platform/webkit/extension/page_extension.h"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/channel/socket_page_channel.h"
#include "platform/webkit/codec/message_codec.h"
#include "platform/webkit/extension/document_judge.h"
#include "platform/webkit/page_messages.h"

namespace quorvane {
namespace {

// This mark on a JSCContext keeps the install hook from running twice for one context.
constexpr char kInstalledKey[] = "velmora-page-functions";
constexpr char kPageDataKey[] = "velmora-page-data";
constexpr char kConnectOnlineMessage[] = "ConnectOnline";

// Process-wide and set once. `judge` is made after `exe_folder` is known, because its rule reads
// the folder through g_extension.
struct Extension {
  PageExtensionHooks hooks;
  std::string exe_folder;
  std::unique_ptr<DocumentJudge> judge;
};

// Callbacks dereference this without checking. They are connected only at the end of
// StartPageExtension, after it is set.
Extension* g_extension = nullptr;

// What the UI process said of one page. Untrusted and offline until told.
struct PageData {
  PageData() = default;
  PageData(const PageData&) = delete;
  PageData& operator=(const PageData&) = delete;
  // This drops the reference taken in OnWindowObjectCleared when the page's data is destroyed
  // along with the page.
  ~PageData() {
    if (main_frame != nullptr) g_object_unref(main_frame);
  }

  bool trusted = false;
  // Read by the page's download jobs on their workers.
  std::shared_ptr<std::atomic<bool>> online = std::make_shared<std::atomic<bool>>(false);
  bool start_page_only = false;
  WebKitFrame* main_frame = nullptr;  // known once its first document appeared
  // Made with the page; its socket comes with the UI process's first answer.
  std::shared_ptr<SocketPageChannel> channel = std::make_shared<SocketPageChannel>();
};

// Null for a page without data under kPageDataKey. Every caller checks for that.
PageData* DataOf(WebKitWebPage* page) {
  return static_cast<PageData*>(g_object_get_data(G_OBJECT(page), kPageDataKey));
}

// Sends the page's forwarded calls as user messages; quiet once the page is gone.
class WebPageMessageSink : public MessageSink {
 public:
  // A weak reference keeps a sink held by page script from keeping the page alive.
  explicit WebPageMessageSink(WebKitWebPage* page) { g_weak_ref_init(&page_, page); }
  WebPageMessageSink(const WebPageMessageSink&) = delete;
  WebPageMessageSink& operator=(const WebPageMessageSink&) = delete;
  ~WebPageMessageSink() override { g_weak_ref_clear(&page_); }

  // A ConnectOnline call with a single boolean also updates the local switch before the message
  // leaves.
  void Send(const std::string& name, const ValueTree& arguments) override {
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&page_));
    if (page == nullptr) return;
    // The UI process tells every page of the switch, but only after a round
    // trip; the calling page's own later requests must already see it.
    if (name == kConnectOnlineMessage && arguments.is_array() && arguments.size() == 1 &&
        arguments[0].is_boolean()) {
      if (PageData* data = DataOf(page)) data->online->store(arguments[0].get<bool>());
    }
    WebKitUserMessage* message = webkit_user_message_new(name.c_str(), EncodeMessageValue(arguments));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    // g_weak_ref_get returned a strong reference, released here.
    g_object_unref(page);
  }

 private:
  GWeakRef page_;
};

// Installs the page functions in the frame's current document when the page
// is trusted and the document is the program's; at most once per document.
void MaybeInstall(WebKitWebPage* page, WebKitFrame* frame) {
  PageData* data = DataOf(page);
  // Judging happens whether or not the page is trusted, so frame taint and foreign top-level
  // reports stay current on every page.
  DocumentJudge::Verdict verdict = g_extension->judge->Judge(frame, data != nullptr && data->start_page_only);
  // The judge sets foreign_top_level only when a frame is first tainted, so this message goes at
  // most once per frame.
  if (verdict.foreign_top_level) {
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(kForeignDocumentMessage, nullptr),
                                         nullptr, nullptr, nullptr);
  }
  if (!verdict.program || data == nullptr || !data->trusted || !g_extension->hooks.install) return;
  JSCContext* context = webkit_frame_get_js_context(frame);
  if (context == nullptr) return;
  // The mark sits on the context, so a second call for the same context installs nothing. That
  // second call can come from ApplyPageState after window-object-cleared.
  if (g_object_get_data(G_OBJECT(context), kInstalledKey) == nullptr) {
    g_object_set_data(G_OBJECT(context), kInstalledKey, GINT_TO_POINTER(1));
    g_extension->hooks.install(context, std::make_shared<WebPageMessageSink>(page), data->channel, data->online);
  }
  g_object_unref(context);
}

// Only a tuple of three booleans is accepted: trusted, online, then start_page_only. Anything else
// is ignored.
void ApplyPageState(WebKitWebPage* page, GVariant* parameters) {
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bbb)"))) return;
  gboolean trusted = FALSE;
  gboolean online = FALSE;
  gboolean start_page_only = FALSE;
  g_variant_get(parameters, "(bbb)", &trusted, &online, &start_page_only);
  PageData* data = DataOf(page);
  if (data == nullptr) return;
  bool newly_trusted = trusted && !data->trusted;
  data->trusted = trusted;
  data->online->store(online);
  data->start_page_only = start_page_only;
  // A document that appeared before the word came gets its functions now.
  if (newly_trusted && data->main_frame != nullptr) MaybeInstall(page, data->main_frame);
}

// Only the default world counts. The main frame is recorded at its first document, so a late grant
// of trust can reach it.
void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (world != webkit_script_world_get_default()) return;
  PageData* data = DataOf(page);
  if (data != nullptr && data->main_frame == nullptr && webkit_frame_is_main_frame(frame)) {
    data->main_frame = WEBKIT_FRAME(g_object_ref(frame));
  }
  MaybeInstall(page, frame);
}

// Returning TRUE claims every message, including names this code ignores.
gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (name != nullptr && std::strcmp(name, kPageStateMessage) == 0) {
    ApplyPageState(page, webkit_user_message_get_parameters(message));
  }
  return TRUE;
}

// This answers the page-created message. The socket is attached before the state is applied, so
// functions installed on becoming trusted get a connected channel.
void OnPageStateReply(GObject* source, GAsyncResult* result, gpointer) {
  WebKitWebPage* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  if (reply == nullptr) return;
  const char* name = webkit_user_message_get_name(reply);
  if (name != nullptr && std::strcmp(name, kPageStateMessage) == 0) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
    PageData* data = DataOf(page);
    if (fds != nullptr && g_unix_fd_list_get_length(fds) == 1 && data != nullptr) {
      data->channel->Attach(g_unix_fd_list_get(fds, 0, nullptr));  // a duplicate, ours to keep
    }
    ApplyPageState(page, webkit_user_message_get_parameters(reply));
  }
  g_object_unref(reply);
}

bool IsLocalScheme(const char* uri) {
  static constexpr const char* kLocal[] = {"file://", "data:", "blob:", "about:"};
  for (const char* prefix : kLocal) {
    if (g_ascii_strncasecmp(uri, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// Every request of the page, sub-resources included: refused while offline
// unless it stays on this machine; never taken from the cache.
gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  // Returning TRUE stops the request, so a request without a URI never goes out.
  if (uri == nullptr) return TRUE;
  PageData* data = DataOf(page);
  // A page without data counts as offline.
  bool online = data != nullptr && data->online->load();
  if (!online && !IsLocalScheme(uri)) return TRUE;
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
    soup_message_headers_replace(headers, "Cache-Control", "no-cache, max-age=0");
  }
  return FALSE;
}

// The data is freed with the page. The handlers are connected before the state request, whose
// reply arrives asynchronously.
void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_set_data_full(G_OBJECT(page), kPageDataKey, new PageData,
                         [](gpointer data) { delete static_cast<PageData*>(data); });
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kPageCreatedMessage, nullptr),
                                       nullptr, OnPageStateReply, nullptr);
}

}  // namespace

void StartPageExtension(WebKitWebExtension* extension, GVariant* user_data, PageExtensionHooks hooks) {
  // Later calls change nothing.
  if (g_extension != nullptr) return;
  g_extension = new Extension{std::move(hooks), {}, nullptr};
  const char* folder = nullptr;
  // The folder stays empty unless user_data is an a{sv} holding a string under kExeFolderKey.
  if (user_data != nullptr && g_variant_is_of_type(user_data, G_VARIANT_TYPE("a{sv}")) &&
      g_variant_lookup(user_data, kExeFolderKey, "&s", &folder) && folder != nullptr) {
    g_extension->exe_folder = folder;
  }
  if (g_extension->hooks.set_exe_folder) g_extension->hooks.set_exe_folder(g_extension->exe_folder);
  // The rule reads the hook at call time and says no when there is no hook.
  g_extension->judge = std::make_unique<DocumentJudge>([](const DocumentFacts& facts) {
    return g_extension->hooks.is_program_document &&
           g_extension->hooks.is_program_document(facts, g_extension->exe_folder);
  });
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}

}  // namespace quorvane
