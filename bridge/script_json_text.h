// The JSON file text of a page value, made straight from the engine's copy
// of it (ScriptValue::ReadCopyText) with no value tree in between.
//
// The text is byte for byte what the value tree's writer (SaveJsonFile)
// writes for the value as the page's arguments read it (ReadScriptValue,
// then PageValueToValueTree): indented by two spaces, each object's keys in
// the order of their UTF-8 bytes (a key given twice keeps its last value),
// undefined as null, numbers as the tree keeps them (TreeInteger, else the
// tree writer's shortest double; NaN and the infinities as null), texts as
// UTF-8 with quote, backslash and control characters escaped and lone
// surrogates as U+FFFD. Time is linear in the copy, plus the sorting of
// each object's keys.
#ifndef VELMORA_BRIDGE_SCRIPT_JSON_TEXT_H_
#define VELMORA_BRIDGE_SCRIPT_JSON_TEXT_H_

#include <cstddef>
#include <string>

#include "bridge/script_conversion.h"
#include "platform/script_value.h"

namespace quorvane {

// False, with `json` empty, when the copy was cut anywhere (as
// ReadScriptValue would mark it): a value with parts missing has no text.
bool ReadScriptJsonText(const ScriptValue& value, std::string* json,
                        std::size_t max_values = kScriptReadMaxValues);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_SCRIPT_JSON_TEXT_H_
