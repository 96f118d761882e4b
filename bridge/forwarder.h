// The one forwarder of every forwarded row: the call becomes a named message
// whose arguments keep the kinds the row declares, sent through the context's
// message sink to the UI process. The page always gets undefined.
#ifndef VELMORA_BRIDGE_FORWARDER_H_
#define VELMORA_BRIDGE_FORWARDER_H_

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

#include "bridge/app_call.h"
#include "bridge/app_function_table.h"
#include "common/value_tree.h"

namespace quorvane {

struct ForwardedMessage {
  std::string name;
  ValueTree arguments;  // an array
};

// The message of an adapted call of a forwarded row. Strings go as strings,
// ints as ints, uints as the int with the same 32 bits, numbers of the double
// kind as doubles (whole ones too), bools as bools, arrays as lists (objects
// inside as dictionaries). A row without arguments sends an empty list
// whatever it was given.
ForwardedMessage BuildForwardedMessage(const AppFunctionEntry& row, const AppCall& call);

// The text of a "Msg" call: nothing for no argument, a string, the digits of
// an int, "%f" of another number, 1 or 0 for a bool; or the text and caption
// of two strings. Any other call gives no value (the message goes with an
// empty list, which the receiver refuses).
std::optional<std::pair<std::u16string, std::u16string>> MessageBoxText(const AppCall& call);

// Whether a message's arguments stay within what one message may carry
// (kMessageMaxValues, kMessageMaxTextBytes, kMessageMaxDepth).
bool FitsInOneMessage(const ValueTree& arguments);

// Sends the call's message when the context has a sink. A call whose
// arguments could not be copied whole, or would not fit in one message,
// sends nothing: the UI process never gets half an argument.
void ForwardCall(const AppFunctionEntry& row, const AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_FORWARDER_H_
