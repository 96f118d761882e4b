// The one adapter between the page's arguments and a row's handler: it checks
// the argument count and each argument's kind against the row, in order, and
// copies the arguments into plain values.
#ifndef VELMORA_BRIDGE_ARGUMENT_ADAPTER_H_
#define VELMORA_BRIDGE_ARGUMENT_ADAPTER_H_

#include <optional>
#include <string>
#include <vector>

#include "bridge/app_call.h"
#include "bridge/app_function_table.h"
#include "core/data_source.h"
#include "platform/script_value.h"

namespace quorvane {

// The call with its copied arguments, or nothing when the count fits none of
// the row's forms, a kind test fails, or a descriptor list is left empty.
// Kind tests run before any value is read, and no value is read twice, so a
// getter runs at most once per call.
std::optional<AppCall> AdaptArguments(const AppFunctionEntry& row, const std::vector<ScriptValuePtr>& arguments);

// Whether `value` passes the test of one kind letter of a signature.
bool PassesKindTest(char kind, const ScriptValue& value);

// The descriptor list of a "D" argument and the text list of an "L" argument.
// A list longer than a whole copy may be reads as empty and sets `cut`.
PageValue ReadDataSources(const ScriptValue& array, bool* cut = nullptr);
PageValue ReadTextList(const ScriptValue& array, bool* cut = nullptr);

// The launchers' forms of those two lists, from the adapted argument.
std::vector<DataSource> ToDataSources(const PageValue& list);
std::vector<std::u16string> ToTextList(const PageValue& list);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_ARGUMENT_ADAPTER_H_
