// Page values to and from the value tree (the form that can be kept, handed to
// worker threads, sent between processes and written as JSON).
//
// Into the tree: undefined and null become null; a whole number in the signed
// 32-bit range an integer; one in the unsigned 32-bit range the integer with
// the same 32 bits (2^31 to 2^32-1 become negative); any other number a
// double; objects dictionaries, arrays lists. Out of the tree: null is null;
// lists become arrays, dictionaries objects (in the tree's key order);
// binary values, which have no page form, become undefined.
// Nesting beyond kValueTreeMaxDepth ends the conversion there (null, or
// undefined on the way out) and marks it as cut.
#ifndef VELMORA_BRIDGE_VALUE_TREE_CONVERSION_H_
#define VELMORA_BRIDGE_VALUE_TREE_CONVERSION_H_

#include <cstdint>

#include "bridge/page_value.h"
#include "common/value_tree.h"
#include "platform/script_value.h"

namespace quorvane {

ValueTree PageValueToValueTree(const PageValue& value, bool* cut = nullptr);
PageValue ValueTreeToPageValue(const ValueTree& tree, bool* cut = nullptr);

// Whether a page number goes into the tree as an integer, and which: a whole
// number in the signed 32-bit range as itself, one in the unsigned range as
// the integer with the same 32 bits.
bool TreeInteger(double number, std::int32_t* integer);

// The two directions straight from and to the script engine.
ValueTree ScriptValueToValueTree(const ScriptValue& value, bool* cut = nullptr);
ScriptValuePtr ValueTreeToScriptValue(ScriptContext& context, const ValueTree& tree, bool* cut = nullptr);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_VALUE_TREE_CONVERSION_H_
