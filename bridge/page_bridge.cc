#include "bridge/page_bridge.h"

#include <string_view>
#include <vector>

#include "bridge/app_function_table.h"
#include "bridge/app_v8_handler.h"
#include "bridge/script_conversion.h"
#include "platform/webkit/jsc/jsc_functions.h"

namespace quorvane {

void InstallAppV8Handler(JSCContext* context, std::shared_ptr<AppV8Handler> handler) {
  if (context == nullptr || !handler) return;
  std::vector<std::string_view> names;
  for (const AppFunctionEntry* entry : AppRegistrationList()) names.push_back(entry->name);
  DefineScriptFunctions(context, names, std::move(handler));
}

namespace {

// Calls the handler with rows that are not in the table.
class ExtraRowTarget : public ScriptFunctionTarget {
 public:
  ExtraRowTarget(std::shared_ptr<AppV8Handler> handler, std::span<const AppFunctionEntry> rows)
      : handler_(std::move(handler)), rows_(rows) {}

  ScriptValuePtr Call(std::size_t function_index, ScriptContext& context,
                      const std::vector<ScriptValuePtr>& arguments) override {
    if (function_index >= rows_.size()) return context.NewUndefined();
    return MakeScriptValue(context, handler_->Execute(rows_[function_index], context, arguments));
  }

 private:
  std::shared_ptr<AppV8Handler> handler_;
  std::span<const AppFunctionEntry> rows_;
};

}  // namespace

void InstallExtraRows(JSCContext* context, std::shared_ptr<AppV8Handler> handler,
                      std::span<const AppFunctionEntry> rows) {
  if (context == nullptr || !handler) return;
  std::vector<std::string_view> names;
  for (const AppFunctionEntry& row : rows) names.push_back(row.name);
  DefineScriptFunctions(context, names, std::make_shared<ExtraRowTarget>(std::move(handler), rows));
}

void InstallPageBridge(JSCContext* context, std::shared_ptr<MessageSink> sink,
                       std::shared_ptr<Desktop> desktop, std::shared_ptr<const std::atomic<bool>> online) {
  InstallAppV8Handler(context,
                      std::make_shared<AppV8Handler>(std::move(sink), std::move(desktop), std::move(online)));
}

}  // namespace quorvane
