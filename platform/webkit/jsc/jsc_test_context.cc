#include "platform/webkit/jsc/jsc_test_context.h"

#include <jsc/jsc.h>

#include <cstdlib>

#include "platform/webkit/jsc/jsc_script_value.h"

#if defined(__SANITIZE_THREAD__)
// JavaScriptCore and GLib are not instrumented: the engine's heap helper
// threads and GLib's type-system lock synchronise in ways ThreadSanitizer
// cannot follow, and it reports them through the interceptors they call.
// Tests that run scripts ignore what happens inside those libraries.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libjavascriptcoregtk-4.1.so.0\n"
         "called_from_lib:libglib-2.0.so.0\n"
         "called_from_lib:libgobject-2.0.so.0\n"
         "called_from_lib:libgio-2.0.so.0\n"
         "called_from_lib:libsoup-3.0.so.0\n";
}
#endif

namespace quorvane {
namespace {

// The engine's concurrent collector stops the script thread with a signal,
// which ThreadSanitizer holds back, so a collection can wait for ever: collect
// on the script thread instead. The engine reads this when it first starts.
JSCContext* NewTestContext() {
#if defined(__SANITIZE_THREAD__)
  static const bool serial_collector = setenv("JSC_useConcurrentGC", "false", 0) == 0;
  (void)serial_collector;
#endif
  return jsc_context_new();
}

}  // namespace

JscTestContext::JscTestContext()
    : context_(NewTestContext()), script_context_(std::make_unique<JscScriptContext>(context_)) {
  // As a page's context is prepared before its scripts run.
  PrepareReading(context_);
}

JscTestContext::~JscTestContext() {
  script_context_.reset();
  g_object_unref(context_);
}

ScriptContext& JscTestContext::script_context() { return *script_context_; }

std::string JscTestContext::Evaluate(std::string_view code) {
  JSCValue* value = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
  std::string text;
  if (JSCException* exception = jsc_context_get_exception(context_)) {
    const char* message = jsc_exception_get_message(exception);
    text = std::string("exception: ") + (message != nullptr ? message : "");
    jsc_context_clear_exception(context_);
  } else if (value != nullptr) {
    char* string = jsc_value_to_string(value);
    if (string != nullptr) text = string;
    g_free(string);
    ClearPendingException(context_);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

std::string JscTestContext::EvaluateJson(std::string_view code) {
  JSCValue* value = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
  std::string text;
  if (JSCException* exception = jsc_context_get_exception(context_)) {
    const char* message = jsc_exception_get_message(exception);
    text = std::string("exception: ") + (message != nullptr ? message : "");
    jsc_context_clear_exception(context_);
  } else if (value != nullptr && jsc_value_is_undefined(value)) {
    text = "undefined";
  } else if (value != nullptr) {
    char* json = jsc_value_to_json(value, 0);
    if (json != nullptr) text = json;
    g_free(json);
    ClearPendingException(context_);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

ScriptValuePtr JscTestContext::EvaluateValue(std::string_view code) {
  JSCValue* value = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
  if (ClearPendingException(context_) || value == nullptr) {
    if (value != nullptr) g_object_unref(value);
    return script_context_->NewUndefined();
  }
  return JscScriptValue::Adopt(value);
}

}  // namespace quorvane
