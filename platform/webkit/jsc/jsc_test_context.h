// A standalone script context for tests: no display, no web process. Tests
// install functions on it and run real JavaScript.
#ifndef VELMORA_PLATFORM_WEBKIT_JSC_JSC_TEST_CONTEXT_H_
#define VELMORA_PLATFORM_WEBKIT_JSC_JSC_TEST_CONTEXT_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/script_value.h"

typedef struct _JSCContext JSCContext;

namespace quorvane {

class JscTestContext {
 public:
  JscTestContext();
  ~JscTestContext();

  JscTestContext(const JscTestContext&) = delete;
  JscTestContext& operator=(const JscTestContext&) = delete;

  JSCContext* get() const { return context_; }

  // Runs `code` and gives its completion value converted with String(), or
  // "exception: " followed by the message when it threw (the exception is
  // cleared).
  std::string Evaluate(std::string_view code);

  // Runs `code` and gives JSON.stringify of its completion value; "undefined"
  // when that is undefined.
  std::string EvaluateJson(std::string_view code);

  // Runs `code` and hands its completion value to the caller, with a context
  // to make values in. An exception reads as undefined.
  ScriptValuePtr EvaluateValue(std::string_view code);
  ScriptContext& script_context();

 private:
  JSCContext* context_;
  std::unique_ptr<ScriptContext> script_context_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_JSC_JSC_TEST_CONTEXT_H_
