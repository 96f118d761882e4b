// Small text helpers the reference's two data files share: both are read
// line by line, split at a separator and checked for plain names.
#ifndef VELMORA_BRIDGE_REFERENCE_TEXT_H_
#define VELMORA_BRIDGE_REFERENCE_TEXT_H_

#include <string_view>
#include <vector>

namespace quorvane {

// Without the blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// The pieces between the separators, each trimmed; empty pieces kept.
std::vector<std::string_view> SplitTrimmed(std::string_view text, char separator);

// Letters, digits and "_", at least one.
bool IsPlainName(std::string_view text);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_REFERENCE_TEXT_H_
