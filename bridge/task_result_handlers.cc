/*
 * Answers the page's result calls by putting the load-log hand-over in front of the core's queue
 * of finished tasks. A pop first continues a pending hand-over. Otherwise it turns the next core
 * result into a page object, and for a day's entry list it starts a hand-over instead. The counts
 * add one while a hand-over is pending; clearing, or a cancel that matches the pending day, resets
 * it.
 */
#include "bridge/task_result_handlers.h"

#include <cstdint>

#include "bridge/app_v8_handler.h"
#include "bridge/load_log_handover.h"
#include "bridge/script_conversion.h"
#include "bridge/task_result_object.h"
#include "core/app_core.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

LoadLogHandover& HandoverOf(const AppCall& call) { return call.handler->load_log_handover(); }

PageValue ObjectOrNull(ScriptValuePtr object) {
  return object ? PageValue::Script(std::move(object)) : PageValue::Null();
}

// A pending hand-over counts as one more task.
std::int32_t PendingCount(const AppCall& call) { return HandoverOf(call).pending() ? 1 : 0; }

}  // namespace

PageValue PopTaskHandler(AppCall& call) {
  LoadLogHandover& handover = HandoverOf(call);
  ScriptContext& context = *call.script;
  if (handover.pending()) return ObjectOrNull(handover.Continue(context));
  TaskResult result;
  if (!call.core->PopTaskResult(result)) return PageValue::Null();
  PageValue object = TaskResultObject(result);
  if (!HasEntryListToHandOver(result)) return object;
  // A small list finishes inside Start and comes back at once. A large one gives null here and
  // completes on later pops.
  return ObjectOrNull(handover.Start(context, MakeScriptValue(context, object), result.json, result.year,
                                     result.month, result.day, result.filepath));
}

PageValue GetTaskCountHandler(AppCall& call) {
  return PageValue::Int(call.core->GetTaskCount() + PendingCount(call));
}

PageValue IsTaskCompleteHandler(AppCall& call) {
  return PageValue::Bool(call.core->GetTaskCount() == 0 && PendingCount(call) == 0);
}

PageValue GetIncompleteTaskCountHandler(AppCall& call) {
  return PageValue::Int(call.core->GetQueuedTaskCount() + PendingCount(call));
}

PageValue ClearResultHandler(AppCall& call) {
  HandoverOf(call).Reset(*call.script);
  return {};
}

PageValue CancelLoadLogHandler(AppCall& call) {
  LoadLogHandover& handover = HandoverOf(call);
  const std::int32_t year = call.Int(0);
  const std::int32_t month = call.Int(1);
  const std::int32_t day = call.Int(2);
  const std::u16string& path = call.String(3);
  // Only the day and database being handed over are dropped here; any other load goes to the core
  // to cancel.
  if (handover.IsFor(year, month, day, path)) {
    handover.Reset(*call.script);
  } else {
    call.core->CancelLoadLog(year, month, day, path);
  }
  return {};
}

}  // namespace quorvane
