/*
 * Keeps the UI process's receiver table: a static name index built once over MessageRows(), and
 * one handler slot per row in each dispatcher, in the same order. Slots are filled from each row's
 * built-in handler and can be replaced through Register(). Dispatch finds the row by exact name,
 * runs its before_test hook and checks the arguments against the row's kinds. It then rewrites any
 * '*' argument to an int and calls the slot's handler.
 */
#include "host/message_dispatcher.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace quorvane {
namespace {

bool IsInt32(const ValueTree& value) {
  // Unsigned numbers are checked apart because a uint64 above INT64_MAX would wrap when read as
  // int64. Floats fail is_number_integer, so 100.0 is no int.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT32_MAX;
  if (!value.is_number_integer()) return false;
  std::int64_t n = value.get<std::int64_t>();
  return n >= INT32_MIN && n <= INT32_MAX;
}

bool KindMatches(const ValueTree& value, char kind) {
  switch (kind) {
    case 'b':
      return value.is_boolean();
    case 'i':
      return IsInt32(value);
    case 'd':
      return value.is_number_float();
    case 's':
      return value.is_string();
    case 'l':
      return value.is_array();
    case '*':
      return true;
  }
  return false;
}

// Row index by name; names are unique, so the first equal row is the only one.
const std::unordered_map<std::string_view, std::size_t>& RowIndex() {
  // Built on the first lookup and kept for the process; emplace keeps the first row if a name
  // repeats.
  static const std::unordered_map<std::string_view, std::size_t> index = [] {
    std::unordered_map<std::string_view, std::size_t> map;
    std::span<const MessageRow> rows = MessageRows();
    for (std::size_t i = 0; i < rows.size(); ++i) map.emplace(rows[i].name, i);
    return map;
  }();
  return index;
}

}  // namespace

bool ArgumentsMatch(const ValueTree& arguments, std::string_view kinds) {
  if (!arguments.is_array() || arguments.size() != kinds.size()) return false;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (!KindMatches(arguments[i], kinds[i])) return false;
  }
  return true;
}

MessageDispatcher::MessageDispatcher() {
  for (const MessageRow& row : MessageRows()) {
    // Slot i serves row i, the index RowIndex() yields. A row with a null handle gets an empty
    // function, which Dispatch treats as a dropped message.
    handlers_.push_back(row.handle ? MessageHandler(row.handle) : MessageHandler());
  }
}

bool MessageDispatcher::Register(std::string_view name, MessageHandler handler) {
  auto found = RowIndex().find(name);
  if (found == RowIndex().end()) return false;
  handlers_[found->second] = std::move(handler);
  return true;
}

bool MessageDispatcher::Dispatch(AppHandler& handler, BrowserView& sender, std::string_view name,
                                 const ValueTree& arguments) const {
  auto found = RowIndex().find(name);
  if (found == RowIndex().end()) return false;
  const MessageRow& row = MessageRows()[found->second];
  // Runs even when the arguments then fail, so SetWindowVisible with [1] still marks the window
  // shown.
  if (row.before_test) row.before_test(handler);

  static const ValueTree kNoArguments = ValueTree::array();
  const ValueTree* passed = &arguments;
  ValueTree read_as_int;
  if (!row.kinds.empty()) {
    if (!ArgumentsMatch(arguments, row.kinds)) return false;
    // A '*' always matches, so only the count is tested for it. The copy then replaces it by its
    // int or 0: [-120] passes as [-120], [120.0] as [0].
    if (row.kinds.find('*') != std::string_view::npos) {
      read_as_int = arguments;
      for (std::size_t i = 0; i < row.kinds.size(); ++i) {
        if (row.kinds[i] == '*')
          read_as_int[i] = IsInt32(arguments[i]) ? arguments[i].get<std::int32_t>() : 0;
      }
      passed = &read_as_int;
    }
  } else if (!arguments.is_array()) {
    // An empty kinds string takes any array as it is and any other value as an empty array.
    passed = &kNoArguments;
  }
  const MessageHandler& handle = handlers_[found->second];
  if (!handle) return false;
  return handle(PageMessage{handler, sender, *passed});
}

}  // namespace quorvane
