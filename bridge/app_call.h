// What a row's handler receives and gives back.
//
// The adapter has already checked the argument count and kinds against the
// row and copied the arguments into plain values, before any handler runs and
// before any lock is taken (a getter may call back into App_ functions).
#ifndef VELMORA_BRIDGE_APP_CALL_H_
#define VELMORA_BRIDGE_APP_CALL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/page_value.h"
#include "platform/script_value.h"

namespace quorvane {

class AppCore;
class AppV8Handler;
class Desktop;
class MessageSink;

struct AppCall {
  // Copies of the arguments, one per argument of the matched form (or every
  // argument given, for rows that check nothing).
  std::vector<PageValue> arguments;
  // The arguments as the page passed them, for the few handlers that must
  // read a value in the engine itself.
  const std::vector<ScriptValuePtr>* script_arguments = nullptr;
  // Index of the matched alternative form (0 for single-form rows).
  int form = 0;
  // True when a copy stopped at the depth or size limit.
  bool cut = false;

  AppV8Handler* handler = nullptr;
  AppCore* core = nullptr;
  MessageSink* sink = nullptr;  // null: this context sends nothing
  Desktop* desktop = nullptr;   // null: no display to reach
  ScriptContext* script = nullptr;

  std::size_t size() const { return arguments.size(); }
  const std::u16string& String(std::size_t i) const { return arguments[i].GetString(); }
  std::string Utf8(std::size_t i) const { return arguments[i].GetStringUtf8(); }
  std::int32_t Int(std::size_t i) const { return arguments[i].GetInt(); }
  std::uint32_t UInt(std::size_t i) const { return arguments[i].GetUInt(); }
  double Double(std::size_t i) const { return arguments[i].GetDouble(); }
  bool Bool(std::size_t i) const { return arguments[i].GetBool(); }
  const PageValue& Value(std::size_t i) const { return arguments[i]; }
};

// A row's handler: plain values in, a plain result out (undefined by default).
using AppFunctionHandler = PageValue (*)(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_APP_CALL_H_
