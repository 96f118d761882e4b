#include "platform/webkit/extension/document_judge.h"

#include <webkit2/webkit-web-extension.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/value_tree.h"

namespace quorvane {

// What the web process remembers of one frame across its documents.
class DocumentJudge::FrameRecord {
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

namespace {

// The verdict on a document, kept on its global object in the probe world,
// which lives exactly as long as the document and which page script cannot
// see.
constexpr char kVerdictName[] = "velmoraProgramDocument";

// Where a frame's document comes from, read in the probe world: its origin
// and the origins of the frames above it, nearest first. Empty when it cannot
// be read, which trusts nothing but the program's own files.
struct FrameOrigins {
  std::string origin;
  std::vector<std::string> ancestors;
};

FrameOrigins ReadFrameOrigins(WebKitFrame* frame, WebKitScriptWorld* world) {
  FrameOrigins origins;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return origins;
  JSCValue* value = jsc_context_evaluate(
      context, "JSON.stringify([self.origin].concat(Array.from(location.ancestorOrigins)))", -1);
  char* text =
      value != nullptr && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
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
std::optional<bool> ReadVerdict(WebKitFrame* frame, WebKitScriptWorld* world) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return std::nullopt;
  std::optional<bool> verdict;
  JSCValue* value = jsc_context_get_value(context, kVerdictName);
  if (value != nullptr && jsc_value_is_boolean(value))
    verdict = jsc_value_to_boolean(value) != FALSE;
  if (value != nullptr) g_object_unref(value);
  g_object_unref(context);
  return verdict;
}

void WriteVerdict(WebKitFrame* frame, WebKitScriptWorld* world, bool program) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return;
  JSCValue* value = jsc_value_new_boolean(context, program ? TRUE : FALSE);
  jsc_context_set_value(context, kVerdictName, value);
  g_object_unref(value);
  g_object_unref(context);
}

}  // namespace

DocumentJudge::DocumentJudge(Rule rule)
    : rule_(std::move(rule)), probe_world_(webkit_script_world_new()) {}

DocumentJudge::~DocumentJudge() { g_object_unref(probe_world_); }

// The frame whose window the probe world sees as `window.parent` (for a
// frame's document) or `window.opener` (for a top-level one), told apart by
// identity, which needs no access to the other document.
DocumentCreator DocumentJudge::FindCreator(WebKitFrame* frame, unsigned long long frame_id,
                                           bool top_level) {
  WebKitScriptWorld* world = probe_world_;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (context == nullptr) return DocumentCreator::kNone;
  DocumentCreator creator = DocumentCreator::kNone;
  JSCValue* target =
      jsc_context_evaluate(context, top_level ? "window.opener" : "window.parent", -1);
  JSCValue* same = jsc_context_evaluate(context, "(function (a, b) { return a === b; })", -1);
  if (target != nullptr && jsc_value_is_object(target) && same != nullptr &&
      jsc_value_is_function(same)) {
    for (auto entry = frames_.begin(); entry != frames_.end();) {
      WebKitFrame* candidate = entry->second->Get();
      if (candidate == nullptr) {
        entry = frames_.erase(entry);
        continue;
      }
      bool found = false;
      if (entry->first != frame_id) {
        JSCContext* other = webkit_frame_get_js_context_for_script_world(candidate, world);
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
        std::optional<bool> verdict = ReadVerdict(candidate, world);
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

DocumentJudge::Verdict DocumentJudge::Judge(WebKitFrame* frame, bool start_page_only) {
  Verdict verdict;
  if (std::optional<bool> known = ReadVerdict(frame, probe_world_)) {
    verdict.program = *known;
    return verdict;
  }
  unsigned long long frame_id = webkit_frame_get_id(frame);
  std::unique_ptr<FrameRecord>& slot = frames_[frame_id];
  if (!slot) slot = std::make_unique<FrameRecord>(frame);
  FrameRecord& record = *slot;
  const char* uri = webkit_frame_get_uri(frame);
  std::string url = uri != nullptr && *uri != '\0' ? uri : "about:blank";

  bool top_level = webkit_frame_is_main_frame(frame);
  FrameOrigins origins = ReadFrameOrigins(frame, probe_world_);
  DocumentFacts facts;
  facts.url = url;
  facts.origin = origins.origin;
  facts.ancestor_origins = origins.ancestors;
  facts.top_level = top_level;
  facts.creator = FindCreator(frame, frame_id, top_level);
  facts.frame_tainted = record.tainted;
  facts.start_page_only = start_page_only;
  verdict.program = rule_ && rule_(facts);

  bool first_empty = !record.held_document && url == "about:blank";
  if (!first_empty) record.held_document = true;
  WriteVerdict(frame, probe_world_, verdict.program);
  if (!verdict.program && !first_empty && !record.tainted) {
    record.tainted = true;
    verdict.foreign_top_level = top_level;
  }
  return verdict;
}

}  // namespace quorvane
