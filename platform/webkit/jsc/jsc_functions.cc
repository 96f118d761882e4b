/*
 * Installs native functions on a page context's global object and routes page calls to one shared
 * C++ target. DefineScriptFunctions runs PrepareReading, then makes a variadic engine function per
 * name, each owning a heap FunctionBinding (target plus the name's index) that DestroyBinding
 * frees when the engine drops it. CallBinding wraps a call's arguments, passes them with the index
 * to the target, and returns an engine value, leaving no exception pending.
 */
#include "platform/webkit/jsc/jsc_functions.h"

#include <jsc/jsc.h>

#include <string>

#include "platform/webkit/jsc/jsc_script_value.h"

namespace quorvane {
namespace {

struct FunctionBinding {
  std::shared_ptr<ScriptFunctionTarget> target;
  std::size_t index;
};

void DestroyBinding(gpointer data) { delete static_cast<FunctionBinding*>(data); }

JSCValue* CallBinding(GPtrArray* arguments, gpointer data) {
  auto* binding = static_cast<FunctionBinding*>(data);
  JSCContext* context = jsc_context_get_current();
  JSCValue* result = nullptr;
  try {
    std::vector<ScriptValuePtr> values;
    values.reserve(arguments != nullptr ? arguments->len : 0);
    for (guint i = 0; arguments != nullptr && i < arguments->len; ++i) {
      auto* argument = static_cast<JSCValue*>(g_ptr_array_index(arguments, i));
      // The engine owns the arguments array, and Adopt takes a reference that the wrapper
      // releases, so each argument is ref'd first.
      values.push_back(JscScriptValue::Adopt(static_cast<JSCValue*>(g_object_ref(argument))));
    }
    JscScriptContext script_context(context);
    ScriptValuePtr value = binding->target->Call(binding->index, script_context, values);
    if (value)
      result = static_cast<JSCValue*>(g_object_ref(static_cast<JscScriptValue&>(*value).get()));
  } catch (...) {
    // Failures towards the page are values: fall through to undefined.
  }
  ClearPendingException(context);
  // A null result would read as null in the page, not undefined.
  return result != nullptr ? result : jsc_value_new_undefined(context);
}

}  // namespace

void DefineScriptFunctions(JSCContext* context, const std::vector<std::string_view>& names,
                           std::shared_ptr<ScriptFunctionTarget> target) {
  if (context == nullptr || !target) return;
  PrepareReading(context);
  JSCValue* global = jsc_context_get_global_object(context);
  // No WRITABLE flag, so assignment cannot replace a function; it stays configurable and
  // enumerable.
  constexpr auto kReadOnly = static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE |
                                                                JSC_VALUE_PROPERTY_ENUMERABLE);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name(names[i]);
    auto* binding = new FunctionBinding{target, i};
    JSCValue* function = jsc_value_new_function_variadic(
        context, name.c_str(), G_CALLBACK(CallBinding), binding, DestroyBinding, JSC_TYPE_VALUE);
    jsc_value_object_define_property_data(global, name.c_str(), kReadOnly, function);
    g_object_unref(function);
  }
  g_object_unref(global);
  ClearPendingException(context);
}

}  // namespace quorvane
