// The object App_PopTask gives the page for one popped task result: five
// common keys, then the keys of the task's kind. A day's entry list is not
// in it: that goes over slice by slice (LoadLogHandover).
#ifndef VELMORA_BRIDGE_TASK_RESULT_OBJECT_H_
#define VELMORA_BRIDGE_TASK_RESULT_OBJECT_H_

#include "bridge/page_value.h"
#include "core/task_result.h"

namespace quorvane {

PageValue TaskResultObject(const TaskResult& result);

// Whether the result's entry list still has to be handed over as its "json".
bool HasEntryListToHandOver(const TaskResult& result);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TASK_RESULT_OBJECT_H_
