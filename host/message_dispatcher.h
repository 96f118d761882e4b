// The receiver table of the UI process: each page call the web process
// forwards, by exact, case-sensitive name, with the exact kinds of its
// arguments. A name outside the table, or arguments of another count or kind,
// is dropped without an answer.
#ifndef VELMORA_HOST_MESSAGE_DISPATCHER_H_
#define VELMORA_HOST_MESSAGE_DISPATCHER_H_

#include <span>
#include <string_view>

#include "common/value_tree.h"

namespace quorvane {

class AppHandler;
class BrowserView;

enum class ArgKind { kBool, kInt, kDouble, kString, kList };

// Exact count and kinds; an int is a whole number stored as an integer (a
// double never passes as an int, nor an int as a double).
bool ArgumentsMatch(const ValueTree& arguments, std::span<const ArgKind> kinds);

// Returns the handler's result, false for an unknown name or a failed test.
bool DispatchPageMessage(AppHandler& handler, BrowserView& sender, std::string_view name,
                         const ValueTree& arguments);

}  // namespace quorvane

#endif  // VELMORA_HOST_MESSAGE_DISPATCHER_H_
