// Tests put the page functions on a JavaScriptCore context as the
// extension's glue does.
#ifndef VELMORA_BRIDGE_TESTING_SCRIPT_INSTALL_H_
#define VELMORA_BRIDGE_TESTING_SCRIPT_INSTALL_H_

#include <memory>
#include <span>
#include <utility>

#include "bridge/app_v8_handler.h"
#include "bridge/page_bridge.h"
#include "platform/webkit/jsc/jsc_functions.h"

namespace quorvane {

inline void InstallFunctions(JSCContext* context, PageFunctions functions) {
  // A null context, or functions with no target, installs nothing and reports nothing.
  if (context == nullptr || !functions.target) return;
  // The target is moved out, so the functions value is spent after this call.
  DefineScriptFunctions(context, functions.names, std::move(functions.target));
}

inline void InstallPageBridge(JSCContext* context, std::shared_ptr<MessageSink> sink,
                              std::shared_ptr<Desktop> desktop = nullptr) {
  // The desktop defaults to null, so a bridge can be installed with only a message sink.
  InstallFunctions(context, NewPageFunctions(std::move(sink), std::move(desktop)));
}

inline void InstallAppV8Handler(JSCContext* context, std::shared_ptr<AppV8Handler> handler) {
  InstallFunctions(context, PageFunctionsOf(std::move(handler)));
}

inline void InstallExtraRows(JSCContext* context, std::shared_ptr<AppV8Handler> handler,
                             std::span<const AppFunctionEntry> rows) {
  // Extra rows, such as a test's own waiting row, reach the context by the same path as the
  // handler's table.
  InstallFunctions(context, ExtraRowFunctions(std::move(handler), rows));
}

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TESTING_SCRIPT_INSTALL_H_
