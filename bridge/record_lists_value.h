// Record lists as plain page values, for a call that has no engine to make
// them in one step.
#ifndef VELMORA_BRIDGE_RECORD_LISTS_VALUE_H_
#define VELMORA_BRIDGE_RECORD_LISTS_VALUE_H_

#include "bridge/page_value.h"
#include "platform/record_lists.h"

namespace quorvane {

// The same arrays of records the engine makes of `lists`; a text that is not
// whole UTF-8 is read as the program reads any such text.
PageValue RecordListsValue(const RecordLists& lists);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_RECORD_LISTS_VALUE_H_
