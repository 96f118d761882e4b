/*
 * Builds the PageFunctions a page context receives: a list of names, plus one target that answers
 * function i for the i-th name. PageFunctionsOf names the rows of AppRegistrationList in order and
 * lets the handler answer them itself. ExtraRowFunctions names caller-given rows and wraps the
 * handler in an ExtraRowTarget that runs row i through it. NewPageFunctions makes a fresh handler
 * and goes through PageFunctionsOf. A null handler yields no names and a null target.
 */
#include "bridge/page_bridge.h"

#include <utility>

#include "bridge/app_v8_handler.h"
#include "bridge/script_conversion.h"

namespace quorvane {
namespace {

// Calls the handler with rows that are not in the table.
class ExtraRowTarget : public ScriptFunctionTarget {
 public:
  ExtraRowTarget(std::shared_ptr<AppV8Handler> handler, std::span<const AppFunctionEntry> rows)
      : handler_(std::move(handler)), rows_(rows) {}

  ScriptValuePtr Call(std::size_t function_index, ScriptContext& context,
                      const std::vector<ScriptValuePtr>& arguments) override {
    // An index past the rows gives undefined instead of reading outside the span.
    if (function_index >= rows_.size()) return context.NewUndefined();
    return MakeScriptValue(context, handler_->Execute(rows_[function_index], context, arguments));
  }

 private:
  std::shared_ptr<AppV8Handler> handler_;
  std::span<const AppFunctionEntry> rows_;
};

}  // namespace

PageFunctions PageFunctionsOf(std::shared_ptr<AppV8Handler> handler) {
  PageFunctions functions;
  if (!handler) return functions;
  for (const AppFunctionEntry* entry : AppRegistrationList())
    functions.names.push_back(entry->name);
  // The handler is itself the target, so the names must stay in registration-list order for index
  // i to reach the right row.
  functions.target = std::move(handler);
  return functions;
}

PageFunctions ExtraRowFunctions(std::shared_ptr<AppV8Handler> handler,
                                std::span<const AppFunctionEntry> rows) {
  PageFunctions functions;
  if (!handler) return functions;
  for (const AppFunctionEntry& row : rows) functions.names.push_back(row.name);
  // The target keeps only the span, not a copy of the rows.
  functions.target = std::make_shared<ExtraRowTarget>(std::move(handler), rows);
  return functions;
}

PageFunctions NewPageFunctions(std::shared_ptr<MessageSink> sink,
                               std::shared_ptr<Desktop> desktop,
                               std::shared_ptr<const std::atomic<bool>> online) {
  return PageFunctionsOf(
      std::make_shared<AppV8Handler>(std::move(sink), std::move(desktop), std::move(online)));
}

}  // namespace quorvane
