#include "bridge/page_bridge.h"

#include <string_view>
#include <vector>

#include "bridge/app_function_table.h"
#include "bridge/app_v8_handler.h"
#include "platform/webkit/jsc/jsc_functions.h"

namespace quorvane {

void InstallAppV8Handler(JSCContext* context, std::shared_ptr<AppV8Handler> handler) {
  if (context == nullptr || !handler) return;
  std::vector<std::string_view> names;
  for (const AppFunctionEntry* entry : AppRegistrationList()) names.push_back(entry->name);
  DefineScriptFunctions(context, names, std::move(handler));
}

void InstallPageBridge(JSCContext* context, std::shared_ptr<MessageSink> sink) {
  InstallAppV8Handler(context, std::make_shared<AppV8Handler>(std::move(sink)));
}

}  // namespace quorvane
