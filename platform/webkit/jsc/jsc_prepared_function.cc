/*
 * Keeps engine functions in global slots that page script cannot overwrite. DefinePreparedFunction
 * evaluates a source into a function and defines it as a non-writable, non-configurable property
 * once; PreparedFunction reads it back, running PrepareReading first when the slot is empty.
 */
#include "platform/webkit/jsc/jsc_prepared_function.h"

#include "platform/webkit/jsc/jsc_script_value.h"

namespace quorvane {
namespace {

JSCValue* FunctionInSlot(JSCContext* context, const char* slot) {
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* value = jsc_value_object_get_property(global, slot);
  // A read that threw leaves no exception behind; a slot holding a non-function counts as empty.
  ClearPendingException(context);
  g_object_unref(global);
  if (value != nullptr && jsc_value_is_function(value)) return value;
  if (value != nullptr) g_object_unref(value);
  return nullptr;
}

}  // namespace

void DefinePreparedFunction(JSCContext* page, const char* slot, const char* source) {
  // A second definition keeps the first function rather than evaluating the source again.
  if (JSCValue* present = FunctionInSlot(page, slot)) {
    g_object_unref(present);
    return;
  }
  JSCValue* function = jsc_context_evaluate(page, source, -1);
  ClearPendingException(page);
  if (function != nullptr && jsc_value_is_function(function)) {
    // Neither writable nor configurable: the page can neither replace it
    // nor turn it into an accessor.
    JSCValue* global = jsc_context_get_global_object(page);
    jsc_value_object_define_property_data(global, slot, static_cast<JSCValuePropertyFlags>(0),
                                          function);
    ClearPendingException(page);
    g_object_unref(global);
  }
  if (function != nullptr) g_object_unref(function);
}

JSCValue* PreparedFunction(JSCContext* context, const char* slot) {
  if (JSCValue* function = FunctionInSlot(context, slot)) return function;
  PrepareReading(context);
  return FunctionInSlot(context, slot);
}

}  // namespace quorvane
