// Puts native functions on a page context's global object.
#ifndef VELMORA_PLATFORM_WEBKIT_JSC_JSC_FUNCTIONS_H_
#define VELMORA_PLATFORM_WEBKIT_JSC_JSC_FUNCTIONS_H_

#include <memory>
#include <string_view>
#include <vector>

#include "platform/script_value.h"

typedef struct _JSCContext JSCContext;

namespace quorvane {

// Defines one function per name on the global object, read-only, each calling
// `target` with its index in `names`. The functions hold the only references
// to `target`: it lives as long as one of them does. No exception ever leaves
// a call: one left pending by the target is cleared, and a C++ exception gives
// undefined.
void DefineScriptFunctions(JSCContext* context, const std::vector<std::string_view>& names,
                           std::shared_ptr<ScriptFunctionTarget> target);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_JSC_JSC_FUNCTIONS_H_
