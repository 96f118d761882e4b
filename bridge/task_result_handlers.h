// The names the dispatcher answers for task results: popping results (a
// day's entries in slices), the counts that include a pending hand-over,
// dropping it, and cancelling the load of a day.
#ifndef VELMORA_BRIDGE_TASK_RESULT_HANDLERS_H_
#define VELMORA_BRIDGE_TASK_RESULT_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

// The next result object; null when nothing is completed or while a day's
// entries are still being handed over.
PageValue PopTaskHandler(AppCall& call);
PageValue GetTaskCountHandler(AppCall& call);
PageValue IsTaskCompleteHandler(AppCall& call);
PageValue GetIncompleteTaskCountHandler(AppCall& call);
PageValue ClearResultHandler(AppCall& call);
PageValue CancelLoadLogHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TASK_RESULT_HANDLERS_H_
