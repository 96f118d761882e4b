/*
 * Runs the App_ calls of one page context against that context's own AppCore. The constructor
 * registers the analysis, import and export task kinds on that core. A call goes from Call or
 * Execute(name) to Execute(entry), which has the arguments adapted by the entry's signature. It
 * then forwards the call, runs the row's handler, or answers the entry's bad-call value.
 */
#include "bridge/app_v8_handler.h"

#include "analysis/analysis_kinds.h"
#include "bridge/argument_adapter.h"
#include "bridge/desktop_input_target.h"
#include "bridge/forwarder.h"
#include "bridge/script_conversion.h"
#include "export/export_task_kinds.h"
#include "import/import_task_kinds.h"

namespace quorvane {

// kUndefined, like any value not listed, falls through to the default-constructed PageValue.
PageValue BadCallValue(const AppFunctionEntry& entry) {
  switch (entry.bad_call) {
    case BadCall::kFalse: return PageValue::Bool(false);
    case BadCall::kNull: return PageValue::Null();
    case BadCall::kZero: return PageValue::Int(0);
    case BadCall::kEmptyString: return PageValue::String(u"");
    case BadCall::kUndefined: break;
  }
  return PageValue();
}

AppV8Handler::AppV8Handler(std::shared_ptr<MessageSink> sink, std::shared_ptr<Desktop> desktop,
                           std::shared_ptr<const std::atomic<bool>> online)
    : sink_(std::move(sink)), desktop_(std::move(desktop)) {
  RegisterAnalysisKinds(core_);
  RegisterImportTaskKinds(core_.task_factories());
  UtilityJobLinks links;
  links.online = std::move(online);
  // Without a desktop, links.input stays empty, so export tasks get no input target.
  if (desktop_ != nullptr) links.input = std::make_shared<DesktopInputTarget>(desktop_);
  RegisterExportTaskKinds(core_.task_factories(), std::move(links));
}

AppV8Handler::~AppV8Handler() = default;

ScriptValuePtr AppV8Handler::Call(std::size_t function_index, ScriptContext& context,
                                  const std::vector<ScriptValuePtr>& arguments) {
  const std::vector<const AppFunctionEntry*>& entries = AppRegistrationList();
  // An index past the registration list answers undefined instead of reading out of range.
  if (function_index >= entries.size()) return context.NewUndefined();
  return MakeScriptValue(context, Execute(*entries[function_index], context, arguments));
}

PageValue AppV8Handler::Execute(std::string_view name, ScriptContext& context,
                                const std::vector<ScriptValuePtr>& arguments) {
  const AppFunctionEntry* entry = FindAppFunction(name);
  return entry != nullptr ? Execute(*entry, context, arguments) : PageValue();
}

PageValue AppV8Handler::Execute(const AppFunctionEntry& entry, ScriptContext& context,
                                const std::vector<ScriptValuePtr>& arguments) {
  // Names without handler return here, before any argument is read.
  if (entry.route == Route::kNone) return PageValue();
  // The context pointers are set only after adaptation succeeds. script_arguments points at the
  // caller's vector, so it is valid only during this call.
  std::optional<AppCall> call = AdaptArguments(entry, arguments);
  if (!call) return BadCallValue(entry);
  call->handler = this;
  call->core = &core_;
  call->sink = sink_.get();
  call->desktop = desktop_.get();
  call->script = &context;
  // A forwarded call answers undefined whether or not a message goes out. The row's handler is not
  // consulted.
  if (entry.route == Route::kForwarded) {
    ForwardCall(entry, *call);
    return PageValue();
  }
  // A well-formed call on a row whose handler is still null answers its bad-call value. For
  // example, a Local row with BadCall::kFalse answers false.
  if (entry.handler == nullptr) return BadCallValue(entry);
  return entry.handler(*call);
}

}  // namespace quorvane
