// The receiver table of the UI process: each page call the web process
// forwards, by exact, case-sensitive name, with the exact kinds of its
// arguments. A name outside the table, or arguments of another count or kind,
// is dropped without an answer.
//
// The table is its own list, not the bridge's forwarded rows: the bridge
// forwards "InsertImage", which has no row here, and "MouseWheel" has a row
// although the bridge answers that call itself.
//
// Rows carried out outside host/ (popups, dialogs, the tray, capture, drag
// and drop, moving and fading) get their handlers at start-up through
// Register(), which app/ calls; until then such a row drops its message.
#ifndef VELMORA_HOST_MESSAGE_DISPATCHER_H_
#define VELMORA_HOST_MESSAGE_DISPATCHER_H_

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/value_tree.h"

namespace quorvane {

class AppHandler;
class BrowserView;

// What a row's handler gets: the arguments passed the row's test (a "*"
// argument reads as its int, or 0 for any other kind).
struct PageMessage {
  AppHandler& handler;
  BrowserView& sender;
  const ValueTree& arguments;
};

using MessageHandler = std::function<bool(const PageMessage& message)>;

// Argument kinds, one letter per argument:
//   b bool   i int (a whole number stored as an integer, within 32 bits)
//   d double (stored as a floating number: 100 is no double, 100.0 no int)
//   s string   l list   * any kind, read as an int (0 when it is none)
// An empty `kinds` takes whatever the message carries.
struct MessageRow {
  std::string_view name;
  std::string_view kinds;
  bool (*handle)(const PageMessage& message);  // null: carried out outside host/
  // Runs before the argument test, whatever the arguments.
  void (*before_test)(AppHandler& handler) = nullptr;
};

// The rows in the order the receiver compares them.
std::span<const MessageRow> MessageRows();

// Exact count and kinds.
bool ArgumentsMatch(const ValueTree& arguments, std::string_view kinds);

class MessageDispatcher {
 public:
  MessageDispatcher();

  // Gives the row of `name` its handler, replacing the one it has. False
  // for a name without a row.
  bool Register(std::string_view name, MessageHandler handler);

  // The handler's result; false for an unknown name, a failed test or a row
  // without handler.
  bool Dispatch(AppHandler& handler, BrowserView& sender, std::string_view name,
                const ValueTree& arguments) const;

 private:
  std::vector<MessageHandler> handlers_;  // one per row
};

}  // namespace quorvane

#endif  // VELMORA_HOST_MESSAGE_DISPATCHER_H_
