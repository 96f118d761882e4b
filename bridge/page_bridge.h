// The App_* functions of one page context, as names and the target that
// answers them; the web-process extension's glue puts them on the context.
//
// Made for every document the UI process has judged to be the program's own.
// Each page gets a fresh handler with its own AppCore, kept alive by the
// context's functions and released with them.
#ifndef VELMORA_BRIDGE_PAGE_BRIDGE_H_
#define VELMORA_BRIDGE_PAGE_BRIDGE_H_

#include <atomic>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/app_function_table.h"
#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "platform/script_value.h"

namespace quorvane {

class AppV8Handler;

// Function i of the context is called as target->Call(i, ...).
struct PageFunctions {
  std::vector<std::string_view> names;
  std::shared_ptr<ScriptFunctionTarget> target;
};

// Every App_ function of a new page. `desktop` reaches the display through
// the UI process; null gives the desktop functions their failure values.
// `online` is the page's online switch (null: offline).
PageFunctions NewPageFunctions(std::shared_ptr<MessageSink> sink,
                               std::shared_ptr<Desktop> desktop = nullptr,
                               std::shared_ptr<const std::atomic<bool>> online = nullptr);

// Every App_ function, bound to a handler the caller keeps a hold of.
PageFunctions PageFunctionsOf(std::shared_ptr<AppV8Handler> handler);

// Further rows bound to the same handler: tests add rows of their own this
// way (to drive tasks from script, for instance). `rows` must outlive the
// functions.
PageFunctions ExtraRowFunctions(std::shared_ptr<AppV8Handler> handler,
                                std::span<const AppFunctionEntry> rows);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_PAGE_BRIDGE_H_
