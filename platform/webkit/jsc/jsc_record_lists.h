// The record maker of a page context (ScriptContext::NewRecordLists).
#ifndef VELMORA_PLATFORM_WEBKIT_JSC_JSC_RECORD_LISTS_H_
#define VELMORA_PLATFORM_WEBKIT_JSC_JSC_RECORD_LISTS_H_

#include <jsc/jsc.h>

#include "platform/record_lists.h"

namespace quorvane {

// Gives the page context its record maker; PrepareReading calls it.
void PrepareRecordLists(JSCContext* page);

// The lists made in `context`'s engine (a new reference), or null.
JSCValue* MakeRecordLists(JSCContext* context, const RecordLists& lists);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_JSC_JSC_RECORD_LISTS_H_
