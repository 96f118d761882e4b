// Script values to plain page values and back.
//
// Reading follows the page's own view of a value: an array element by element
// (holes read as undefined), any other object, functions included, by its own
// enumerable keys; the engine copies it in one pass (ScriptValue::
// ReadCopyText). Reading never ends the process: nesting deeper than
// kValueTreeMaxDepth, an object met again inside itself, an array longer than
// the budget left (known before any element is read) and an object whose keys
// cannot be read whole (a key holding NUL or a lone surrogate, an enumeration
// that throws) read as undefined and mark the copy as cut. An object met again
// elsewhere is read once and its copy repeated, each repeat counted whole
// against a budget of values; a copy that would pass the budget reads as
// undefined whole, also marked cut. Time is linear in the values copied.
#ifndef VELMORA_BRIDGE_SCRIPT_CONVERSION_H_
#define VELMORA_BRIDGE_SCRIPT_CONVERSION_H_

#include <cstddef>

#include "bridge/page_value.h"
#include "platform/script_value.h"

namespace quorvane {

// The most values one reading copies; a self-sharing structure (an array that
// holds itself twice) would otherwise take exponential time within the depth.
inline constexpr std::size_t kScriptReadMaxValues = std::size_t{1} << 21;

// Copies `value`. When `cut` is given it is set to true if the copy stopped
// early anywhere (it is never set back to false).
PageValue ReadScriptValue(const ScriptValue& value, bool* cut = nullptr,
                          std::size_t max_values = kScriptReadMaxValues);

// Makes the script value of `value` in `context`: arrays and plain objects
// with data properties in the copy's order; a value that already is a script
// value is handed back as it is. Arrays and objects that JSON can carry
// whole are made in one step by the engine's JSON reader.
ScriptValuePtr MakeScriptValue(ScriptContext& context, const PageValue& value);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_SCRIPT_CONVERSION_H_
