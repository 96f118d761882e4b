#include "host/message_dispatcher.h"

#include <nlohmann/json.hpp>

#include "host/app_handler.h"
#include "host/window_commands.h"

namespace quorvane {
namespace {

using MessageHandler = bool (*)(AppHandler& handler, BrowserView& sender, const ValueTree& arguments);

struct MessageRow {
  std::string_view name;
  std::span<const ArgKind> kinds;
  MessageHandler handle;
  // The handler tests the arguments itself (it acts before the test).
  bool handler_checks = false;
};

constexpr ArgKind kBool[] = {ArgKind::kBool};
constexpr ArgKind kInt[] = {ArgKind::kInt};
constexpr ArgKind kString[] = {ArgKind::kString};

bool ConnectOnline(AppHandler& handler, BrowserView&, const ValueTree& arguments) {
  handler.SetOnlineAllowed(arguments[0].get<bool>());
  return true;
}

bool ExecuteJavaScript(AppHandler&, BrowserView& sender, const ValueTree& arguments) {
  sender.RunScript(arguments[0].get<std::string>());
  return true;
}

// "Close" from any page ends the program: every browser closes and the loop
// quits. (A popup sender has no window state of its own to put back.)
bool Close(AppHandler& handler, BrowserView&, const ValueTree&) {
  handler.CloseAllBrowsers();
  handler.Quit();
  return true;
}

const MessageRow kRows[] = {
    {"ConnectOnline", kBool, &ConnectOnline},
    {"ExecuteJavaScript", kString, &ExecuteJavaScript},
    {"SetWindowVisible", kBool, &SetWindowVisible, true},
    {"SetWindowAlpha", kInt, &SetWindowAlpha},
    {"Close", {}, &Close},
};

bool KindMatches(const ValueTree& value, ArgKind kind) {
  switch (kind) {
    case ArgKind::kBool: return value.is_boolean();
    case ArgKind::kInt:
      if (value.is_number_integer() && !value.is_number_unsigned()) {
        int64_t n = value.get<int64_t>();
        return n >= INT32_MIN && n <= INT32_MAX;
      }
      return value.is_number_unsigned() && value.get<uint64_t>() <= INT32_MAX;
    case ArgKind::kDouble: return value.is_number_float();
    case ArgKind::kString: return value.is_string();
    case ArgKind::kList: return value.is_array();
  }
  return false;
}

}  // namespace

bool ArgumentsMatch(const ValueTree& arguments, std::span<const ArgKind> kinds) {
  if (!arguments.is_array() || arguments.size() != kinds.size()) return false;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (!KindMatches(arguments[i], kinds[i])) return false;
  }
  return true;
}

bool DispatchPageMessage(AppHandler& handler, BrowserView& sender, std::string_view name,
                         const ValueTree& arguments) {
  for (const MessageRow& row : kRows) {
    if (row.name != name) continue;
    // Rows without arguments ignore whatever they are given.
    if (!row.handler_checks && !row.kinds.empty() && !ArgumentsMatch(arguments, row.kinds)) {
      return false;
    }
    return row.handle(handler, sender, arguments);
  }
  return false;
}

}  // namespace quorvane
