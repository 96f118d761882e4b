// The page's App_ functions as data: every registered name, and one row per
// name that has a handler or a message, with its argument kinds, its answer
// to a bad call and its route.
//
// Adding a handler to a row: write the handler (an AppFunctionHandler, see
// bridge/app_call.h) in the family's own file, declare it in the family
// header, and put its address into the row's `handler` field in the family's
// table file (bridge/*_table.cc). Until then the row answers its bad-call
// value for every call.
#ifndef VELMORA_BRIDGE_APP_FUNCTION_TABLE_H_
#define VELMORA_BRIDGE_APP_FUNCTION_TABLE_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/app_call.h"

namespace quorvane {

// How a registered name is carried out.
enum class Route : std::uint8_t {
  kLocal,         // a row's handler in this process
  kTaskLauncher,  // a row's handler that queues a task on the context's AppCore
  kForwarded,     // a row's message to the UI process (the generic forwarder)
  kDispatcher,    // answered by the dispatcher itself, without a table row
  kNone,          // registered, answers undefined and does nothing
};

// What a call answers when its count or a kind test fails, and what a row
// without handler answers to every call.
enum class BadCall : std::uint8_t { kUndefined, kFalse, kNull, kZero, kEmptyString };

enum class RowHook : std::uint8_t {
  kNone,
  // Nothing is tested: the handler gets every argument as it came.
  kChecksNothing,
  // "Msg": the text and caption are made from whatever was passed.
  kMessageBoxText,
};

// Argument kinds, one letter per argument in `AppFunctionEntry::signature`:
//   s string   i int      u uint     d double (any number)   b bool
//   a array    o object (arrays and functions included)
//   D array of database descriptors: only objects whose "file", "cipher" and
//     "userName" are strings are kept, each as {file, cipher, userName}; the
//     call is bad when none is left
//   L array of texts: only the string elements are kept, in order
//   O object, tested as "o" but not copied: the handler reads the value
//     itself, once, from `AppCall::script_arguments` (its copy in
//     `arguments` stays undefined); for a value that goes whole to a file
//   * any value, not tested
//   B any value, not tested, read as a bool (true only for true)
// Alternative forms are separated by "|" ("s|sb"). An empty signature means
// the function takes no arguments and ignores whatever it is given.
struct AppFunctionEntry {
  std::string_view name;
  Route route;
  std::string_view signature;
  BadCall bad_call;
  AppFunctionHandler handler;  // null until its family lands
  std::string_view message;    // forwarded rows: the message name
  RowHook hook;
};

// Row builders, so that each family's table reads as one line per function.
constexpr AppFunctionEntry Local(std::string_view name, std::string_view signature, BadCall bad_call,
                                 AppFunctionHandler handler = nullptr) {
  return {name, Route::kLocal, signature, bad_call, handler, {}, RowHook::kNone};
}
constexpr AppFunctionEntry Launcher(std::string_view name, std::string_view signature, BadCall bad_call,
                                    AppFunctionHandler handler = nullptr) {
  return {name, Route::kTaskLauncher, signature, bad_call, handler, {}, RowHook::kNone};
}
// The message is the name without "App_" unless given.
constexpr AppFunctionEntry Forwarded(std::string_view name, std::string_view signature,
                                     std::string_view message = {}) {
  return {name,       Route::kForwarded, signature, BadCall::kUndefined, nullptr,
          message.empty() ? name.substr(4) : message, RowHook::kNone};
}
constexpr AppFunctionEntry Dispatcher(std::string_view name, std::string_view signature,
                                      AppFunctionHandler handler = nullptr) {
  return {name, Route::kDispatcher, signature, BadCall::kUndefined, handler, {}, RowHook::kNone};
}
constexpr AppFunctionEntry NoHandler(std::string_view name) {
  return {name, Route::kNone, {}, BadCall::kUndefined, nullptr, {}, RowHook::kNone};
}
constexpr AppFunctionEntry WithHook(AppFunctionEntry entry, RowHook hook) {
  entry.hook = hook;
  return entry;
}

// The table: every row, in registration order.
const std::vector<AppFunctionEntry>& AppFunctionTable();

// The names the dispatcher answers itself, in the order it compares them.
std::span<const AppFunctionEntry> AppDispatcherEntries();

// Names registered on every page context that do nothing: undefined.
std::span<const AppFunctionEntry> AppEntriesWithoutHandler();

// Every registered name: the table's rows, the dispatcher's names, the names
// without handler.
const std::vector<const AppFunctionEntry*>& AppRegistrationList();

// The entry of a registered name (exact, case-sensitive), or null.
const AppFunctionEntry* FindAppFunction(std::string_view name);

// The argument forms of a signature ("s|sb" gives "s" and "sb").
std::vector<std::string_view> SignatureForms(std::string_view signature);

// The family tables the whole table is joined from (one file each).
std::span<const AppFunctionEntry> TaskControlRows();
std::span<const AppFunctionEntry> TaskLauncherRows();
std::span<const AppFunctionEntry> DatabaseRows();
std::span<const AppFunctionEntry> FileRows();
std::span<const AppFunctionEntry> WindowMessageRows();
std::span<const AppFunctionEntry> PopupMessageRows();
std::span<const AppFunctionEntry> DialogMessageRows();
std::span<const AppFunctionEntry> EntryHtmlRows();
std::span<const AppFunctionEntry> TextAnalysisRows();
std::span<const AppFunctionEntry> SystemInfoRows();
std::span<const AppFunctionEntry> InputRows();

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_APP_FUNCTION_TABLE_H_
