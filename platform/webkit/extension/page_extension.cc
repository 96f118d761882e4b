#include "platform/webkit/extension/page_extension.h"

#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webkit/codec/message_codec.h"
#include "platform/webkit/page_messages.h"

namespace quorvane {
namespace {

constexpr char kInstalledKey[] = "velmora-page-functions";
// The verdict on a document, kept on its global object in the probe world,
// which lives exactly as long as the document and which page script cannot
// see.
constexpr char kVerdictName[] = "velmoraProgramDocument";
constexpr char kPageDataKey[] = "velmora-page-data";
constexpr char kConnectOnlineMessage[] = "ConnectOnline";

// What the web process remembers of one frame across its documents.
class FrameRecord {
 public:
  explicit FrameRecord(WebKitFrame* frame) { g_weak_ref_init(&frame_, frame); }
  FrameRecord(const FrameRecord&) = delete;
  FrameRecord& operator=(const FrameRecord&) = delete;
  ~FrameRecord() { g_weak_ref_clear(&frame_); }

  // A new reference, or null once the frame is gone.
  WebKitFrame* Get() { return static_cast<WebKitFrame*>(g_weak_ref_get(&frame_)); }

  // The frame held a document that was not the program's: nothing later in
  // it is.
  bool tainted = false;
  // The frame held something other than its first empty document.
  bool held_document = false;

 private:
  GWeakRef frame_;
};

struct Extension {
  PageExtensionHooks hooks;
  std::string exe_folder;
  WebKitScriptWorld* probe_world = nullptr;  // isolated: page script cannot fake what it reads
  // Every frame of every page in this process, by frame id.
  std::map<guint64, std::unique_ptr<FrameRecord>> frames;
};

Extension* g_extension = nullptr;

// What the UI process said of one page. Untrusted and offline until told.
struct PageData {
  PageData() = default;
  PageData(const PageData&) = delete;
  PageData& operator=(const PageData&) = delete;
  ~PageData() {
    if (main_frame != nullptr) g_object_unref(main_frame);
  }

  bool trusted = false;
  bool online = false;
  bool start_page_only = false;
  WebKitFrame* main_frame = nullptr;  // known once its first document appeared
};

PageData* DataOf(WebKitWebPage* page) {
  return static_cast<PageData*>(g_object_get_data(G_OBJECT(page), kPageDataKey));
}

// Sends the page's forwarded calls as user messages; quiet once the page is gone.
class WebPageMessageSink : public MessageSink {
 public:
  explicit WebPageMessageSink(WebKitWebPage* page) { g_weak_ref_init(&page_, page); }
  WebPageMessageSink(const WebPageMessageSink&) = delete;
  WebPageMessageSink& operator=(const WebPageMessageSink&) = delete;
  ~WebPageMessageSink() override { g_weak_ref_clear(&page_); }

  void Send(const std::string& name, const ValueTree& arguments) override {
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&page_));
    if (page == nullptr) return;
    // The UI process tells every page of the switch, but only after a round
    // trip; the calling page's own later requests must already see it.
    if (name == kConnectOnlineMessage && arguments.is_array() && arguments.size() == 1 &&
        arguments[0].is_boolean()) {
      if (PageData* data = DataOf(page)) data->online = arguments[0].get<bool>();
    }
    WebKitUserMessage* message = webkit_user_message_new(name.c_str(), EncodeMessageValue(arguments));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    g_object_unref(page);
  }

 private:
  GWeakRef page_;
};

// Where a frame's document comes from, read in the probe world: its origin
// and the origins of the frames above it, nearest first. Empty when it cannot
// be read, which trusts nothing but the program's own files.
struct FrameOrigins {
  std::string origin;
  std::vector<std::string> ancestors;
};

FrameOrigins ReadFrameOrigins(WebKitFrame* frame) {
  FrameOrigins origins;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_extension->probe_world);
  if (context == nullptr) return origins;
  JSCValue* value = jsc_context_evaluate(
      context, "JSON.stringify([self.origin].concat(Array.from(location.ancestorOrigins)))", -1);
  char* text = value != nullptr && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  ValueTree list = ValueTree::parse(text != nullptr ? text : "", nullptr, false);
  g_free(text);
  if (value != nullptr) g_object_unref(value);
  jsc_context_clear_exception(context);
  g_object_unref(context);
  if (!list.is_array() || list.empty()) return origins;
  for (const ValueTree& item : list) {
    if (!item.is_string()) return FrameOrigins{};
  }
  origins.origin = list[0].get<std::string>();
  for (size_t i = 1; i < list.size(); ++i) origins.ancestors.push_back(list[i].get<std::string>());
  return origins;
}

// The verdict on the frame's current document; none before it is judged.
std::optional<bool> ReadVerdict(WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_extension->probe_world);
  if (context == nullptr) return std::nullopt;
  std::optional<bool> verdict;
  JSCValue* value = jsc_context_get_value(context, kVerdictName);
  if (value != nullptr && jsc_value_is_boolean(value)) verdict = jsc_value_to_boolean(value) != FALSE;
  if (value != nullptr) g_object_unref(value);
  g_object_unref(context);
  return verdict;
}

void WriteVerdict(WebKitFrame* frame, bool program) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_extension->probe_world);
  if (context == nullptr) return;
  JSCValue* value = jsc_value_new_boolean(context, program ? TRUE : FALSE);
  jsc_context_set_value(context, kVerdictName, value);
  g_object_unref(value);
  g_object_unref(context);
}

// The frame whose window the probe world sees as `window.parent` (for a
// frame's document) or `window.opener` (for a top-level one), told apart by
// identity, which needs no access to the other document.
DocumentCreator FindCreator(WebKitFrame* frame, guint64 frame_id, bool top_level) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g_extension->probe_world);
  if (context == nullptr) return DocumentCreator::kNone;
  DocumentCreator creator = DocumentCreator::kNone;
  JSCValue* target = jsc_context_evaluate(context, top_level ? "window.opener" : "window.parent", -1);
  JSCValue* same = jsc_context_evaluate(context, "(function (a, b) { return a === b; })", -1);
  if (target != nullptr && jsc_value_is_object(target) && same != nullptr && jsc_value_is_function(same)) {
    for (auto entry = g_extension->frames.begin(); entry != g_extension->frames.end();) {
      WebKitFrame* candidate = entry->second->Get();
      if (candidate == nullptr) {
        entry = g_extension->frames.erase(entry);
        continue;
      }
      bool found = false;
      if (entry->first != frame_id) {
        JSCContext* other = webkit_frame_get_js_context_for_script_world(candidate, g_extension->probe_world);
        JSCValue* global = other != nullptr ? jsc_context_get_global_object(other) : nullptr;
        if (global != nullptr) {
          JSCValue* parameters[] = {target, global};
          JSCValue* result = jsc_value_function_callv(same, 2, parameters);
          found = result != nullptr && jsc_value_to_boolean(result);
          if (result != nullptr) g_object_unref(result);
          g_object_unref(global);
        }
        if (other != nullptr) g_object_unref(other);
      }
      if (found) {
        std::optional<bool> verdict = ReadVerdict(candidate);
        creator = verdict.value_or(false) && !entry->second->tainted ? DocumentCreator::kProgram
                                                                     : DocumentCreator::kForeign;
      }
      g_object_unref(candidate);
      if (found) break;
      ++entry;
    }
  }
  if (same != nullptr) g_object_unref(same);
  if (target != nullptr) g_object_unref(target);
  jsc_context_clear_exception(context);
  g_object_unref(context);
  return creator;
}

void ReportForeignTopLevel(WebKitWebPage* page) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kForeignDocumentMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

// Judges the frame's current document once and remembers the verdict on the
// frame: a document that is not the program's taints its frame for good,
// except the frame's first empty document (every frame starts with one,
// made by whoever made the frame, which the frame's next document is judged
// by again).
bool JudgeDocument(WebKitWebPage* page, WebKitFrame* frame) {
  if (std::optional<bool> verdict = ReadVerdict(frame)) return *verdict;
  guint64 frame_id = webkit_frame_get_id(frame);
  std::unique_ptr<FrameRecord>& slot = g_extension->frames[frame_id];
  if (!slot) slot = std::make_unique<FrameRecord>(frame);
  FrameRecord& record = *slot;
  const char* uri = webkit_frame_get_uri(frame);
  std::string url = uri != nullptr && *uri != '\0' ? uri : "about:blank";

  PageData* data = DataOf(page);
  bool top_level = webkit_frame_is_main_frame(frame);
  FrameOrigins origins = ReadFrameOrigins(frame);
  DocumentFacts facts;
  facts.url = url;
  facts.origin = origins.origin;
  facts.ancestor_origins = origins.ancestors;
  facts.top_level = top_level;
  facts.creator = FindCreator(frame, frame_id, top_level);
  facts.frame_tainted = record.tainted;
  facts.start_page_only = data != nullptr && data->start_page_only;
  bool program = g_extension->hooks.is_program_document &&
                 g_extension->hooks.is_program_document(facts, g_extension->exe_folder);

  bool first_empty = !record.held_document && url == "about:blank";
  if (!first_empty) record.held_document = true;
  WriteVerdict(frame, program);
  if (!program && !first_empty && !record.tainted) {
    record.tainted = true;
    if (top_level) ReportForeignTopLevel(page);
  }
  return program;
}

// Installs the page functions in the frame's current document when the page
// is trusted and the document is the program's; at most once per document.
void MaybeInstall(WebKitWebPage* page, WebKitFrame* frame) {
  bool program = JudgeDocument(page, frame);
  PageData* data = DataOf(page);
  if (!program || data == nullptr || !data->trusted || !g_extension->hooks.install) return;
  JSCContext* context = webkit_frame_get_js_context(frame);
  if (context == nullptr) return;
  if (g_object_get_data(G_OBJECT(context), kInstalledKey) == nullptr) {
    g_object_set_data(G_OBJECT(context), kInstalledKey, GINT_TO_POINTER(1));
    g_extension->hooks.install(context, std::make_shared<WebPageMessageSink>(page));
  }
  g_object_unref(context);
}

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
  data->online = online;
  data->start_page_only = start_page_only;
  // A document that appeared before the word came gets its functions now.
  if (newly_trusted && data->main_frame != nullptr) MaybeInstall(page, data->main_frame);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (world != webkit_script_world_get_default()) return;
  PageData* data = DataOf(page);
  if (data != nullptr && data->main_frame == nullptr && webkit_frame_is_main_frame(frame)) {
    data->main_frame = WEBKIT_FRAME(g_object_ref(frame));
  }
  MaybeInstall(page, frame);
}

gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (name != nullptr && std::strcmp(name, kPageStateMessage) == 0) {
    ApplyPageState(page, webkit_user_message_get_parameters(message));
  }
  return TRUE;
}

void OnPageStateReply(GObject* source, GAsyncResult* result, gpointer) {
  WebKitWebPage* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  if (reply == nullptr) return;
  const char* name = webkit_user_message_get_name(reply);
  if (name != nullptr && std::strcmp(name, kPageStateMessage) == 0) {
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
  if (uri == nullptr) return TRUE;
  PageData* data = DataOf(page);
  bool online = data != nullptr && data->online;
  if (!online && !IsLocalScheme(uri)) return TRUE;
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
    soup_message_headers_replace(headers, "Cache-Control", "no-cache, max-age=0");
  }
  return FALSE;
}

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
  if (g_extension != nullptr) return;
  g_extension = new Extension{std::move(hooks), {}, webkit_script_world_new(), {}};
  const char* folder = nullptr;
  if (user_data != nullptr && g_variant_is_of_type(user_data, G_VARIANT_TYPE("a{sv}")) &&
      g_variant_lookup(user_data, kExeFolderKey, "&s", &folder) && folder != nullptr) {
    g_extension->exe_folder = folder;
  }
  if (g_extension->hooks.set_exe_folder) g_extension->hooks.set_exe_folder(g_extension->exe_folder);
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}

}  // namespace quorvane
