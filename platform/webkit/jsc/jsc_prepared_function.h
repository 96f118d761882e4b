// Functions a page context gets before any page script runs, made from the
// engine's built-ins as they are then, and kept as properties of its global
// object that no page script can change or delete. The context holds them
// itself, without a handle that would keep it alive.
#ifndef VELMORA_PLATFORM_WEBKIT_JSC_JSC_PREPARED_FUNCTION_H_
#define VELMORA_PLATFORM_WEBKIT_JSC_JSC_PREPARED_FUNCTION_H_

#include <jsc/jsc.h>

namespace quorvane {

// Evaluates `source` (an expression giving a function) and keeps the function
// as `slot`, unless the slot already holds one.
void DefinePreparedFunction(JSCContext* page, const char* slot, const char* source);

// The function kept as `slot` (a new reference), or null. A context that was
// never prepared, as in tests that only read values, is prepared now.
JSCValue* PreparedFunction(JSCContext* context, const char* slot);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_JSC_JSC_PREPARED_FUNCTION_H_
