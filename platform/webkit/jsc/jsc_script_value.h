// Script values over the JavaScriptCore GLib API.
#ifndef VELMORA_PLATFORM_WEBKIT_JSC_JSC_SCRIPT_VALUE_H_
#define VELMORA_PLATFORM_WEBKIT_JSC_JSC_SCRIPT_VALUE_H_

#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "platform/script_value.h"

namespace quorvane {

class JscScriptValue : public ScriptValue {
 public:
  // Takes over one reference of `value` (never null).
  explicit JscScriptValue(JSCValue* value);
  ~JscScriptValue() override;

  JscScriptValue(const JscScriptValue&) = delete;
  JscScriptValue& operator=(const JscScriptValue&) = delete;

  static ScriptValuePtr Adopt(JSCValue* value);

  bool IsUndefined() const override;
  bool IsNull() const override;
  bool IsString() const override;
  bool IsNumber() const override;
  bool IsBool() const override;
  bool IsArray() const override;
  bool IsObject() const override;

  std::u16string GetString() const override;
  double GetDouble() const override;
  bool GetBool() const override;

  std::uint32_t GetArrayLength() const override;
  ScriptValuePtr GetElement(std::uint32_t index) const override;
  ScriptValuePtr GetMember(std::string_view key) const override;
  using ScriptValue::ReadCopyText;
  std::string ReadCopyText(std::size_t max_values, int max_depth,
                           NumberLists* number_lists) const override;

  JSCValue* get() const { return value_; }

 private:
  JSCValue* value_;
};

// Makes values in one JSCContext. Holds no reference to the context: it lives
// for one call, while the engine keeps the context alive.
class JscScriptContext : public ScriptContext {
 public:
  explicit JscScriptContext(JSCContext* context) : context_(context) {}

  ScriptValuePtr NewUndefined() override;
  ScriptValuePtr NewNull() override;
  ScriptValuePtr NewBool(bool value) override;
  ScriptValuePtr NewNumber(double value) override;
  ScriptValuePtr NewString(std::u16string_view value) override;
  ScriptValuePtr NewArray() override;
  ScriptValuePtr NewObject() override;
  ScriptValuePtr NewFromJson(const std::string& json) override;
  ScriptValuePtr NewRecordLists(const RecordLists& lists) override;

  void SetElement(ScriptValue& array, std::uint32_t index, const ScriptValue& value) override;
  void SetMember(ScriptValue& object, std::string_view key, const ScriptValue& value) override;

  ScriptValuePtr GetHiddenSlot(std::string_view name) override;
  void SetHiddenSlot(std::string_view name, const ScriptValue& value) override;

 private:
  JSCContext* context_;
};

// Gives a page context the copier that ReadCopyText uses and the maker that
// NewRecordLists uses, made from the engine's functions as they are now: call
// it before any page script runs (where the page's functions are installed).
// A context never prepared gets them at its first use.
void PrepareReading(JSCContext* page);

// Clears an exception left on the context; true when there was one.
bool ClearPendingException(JSCContext* context);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_JSC_JSC_SCRIPT_VALUE_H_
