// The value tree: the program's one form for structured values (what the page
// sends and receives as objects and arrays, process-message payloads, JSON
// files). It is nlohmann::json; this header only forward-declares it so that
// widely included headers stay light. Include <nlohmann/json.hpp> in .cc files
// that build or read trees.
#ifndef VELMORA_COMMON_VALUE_TREE_H_
#define VELMORA_COMMON_VALUE_TREE_H_

#include <nlohmann/json_fwd.hpp>

namespace quorvane {

using ValueTree = nlohmann::json;

// Nesting deeper than this is refused by every converter and parser of value
// trees, so that hostile or self-referencing input ends the conversion rather
// than the process.
inline constexpr int kValueTreeMaxDepth = 256;

}  // namespace quorvane

#endif  // VELMORA_COMMON_VALUE_TREE_H_
