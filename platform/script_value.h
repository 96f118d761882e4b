// Values of the page's script engine, as the bridge sees them.
//
// Everything here is usable only on the page's script thread, inside a call
// that the engine made into the program (or in a test that owns the context).
// Readers never leave an exception pending on the engine: a getter or proxy
// trap that throws while a value is being read is cleared, and the value reads
// as missing (undefined). Kind tests are strict: a bool is read only from a
// boolean, a string only from a string.
#ifndef VELMORA_PLATFORM_SCRIPT_VALUE_H_
#define VELMORA_PLATFORM_SCRIPT_VALUE_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The page's numbers are doubles. An "int" is a whole number in the signed
// 32-bit range and a "uint" a whole number in the unsigned 32-bit range; -0
// counts as the whole number 0 (Math.round of a small negative gives it).
// NaN and the infinities are numbers but neither int nor uint.
inline bool IsWholeInt32(double number) {
  return std::isfinite(number) && number == std::trunc(number) && number >= -2147483648.0 &&
         number <= 2147483647.0;
}
inline bool IsWholeUInt32(double number) {
  return std::isfinite(number) && number == std::trunc(number) && number >= 0.0 &&
         number <= 4294967295.0;
}

class ScriptValue;
using ScriptValuePtr = std::shared_ptr<ScriptValue>;

class ScriptValue {
 public:
  virtual ~ScriptValue() = default;

  virtual bool IsUndefined() const = 0;
  virtual bool IsNull() const = 0;
  virtual bool IsString() const = 0;
  virtual bool IsNumber() const = 0;
  virtual bool IsBool() const = 0;
  virtual bool IsArray() const = 0;
  // True for arrays and functions too; false for null.
  virtual bool IsObject() const = 0;

  bool IsInt() const { return IsNumber() && IsWholeInt32(GetDouble()); }
  bool IsUInt() const { return IsNumber() && IsWholeUInt32(GetDouble()); }
  bool IsDouble() const { return IsNumber(); }

  // The whole text as UTF-16, embedded NULs and lone surrogates included;
  // empty unless IsString.
  virtual std::u16string GetString() const = 0;
  // 0 unless IsNumber.
  virtual double GetDouble() const = 0;
  // False unless IsBool.
  virtual bool GetBool() const = 0;
  std::int32_t GetInt() const { return IsInt() ? static_cast<std::int32_t>(GetDouble()) : 0; }
  std::uint32_t GetUInt() const { return IsUInt() ? static_cast<std::uint32_t>(GetDouble()) : 0; }

  // Reads that may run page script. Never null: a missing element or member,
  // or one whose getter threw, reads as undefined.
  virtual std::uint32_t GetArrayLength() const = 0;
  virtual ScriptValuePtr GetElement(std::uint32_t index) const = 0;
  // Reads elements 0 to length-1 of an array in one pass, each once (as
  // GetElement would: a getter runs, one that throws reads as undefined).
  // When every element is a number they come as `numbers` only; otherwise
  // `elements` holds them all.
  virtual void ReadElements(std::uint32_t length, std::vector<double>* numbers,
                            std::vector<ScriptValuePtr>* elements) const = 0;
  virtual ScriptValuePtr GetMember(std::string_view key) const = 0;
  // The object's own enumerable string keys in the engine's order (integer
  // keys ascending, then insertion order), as UTF-8; never inherited ones.
  // They come from the engine itself, whatever the page did to its own
  // globals. False, with no keys, when the enumeration throws or a key
  // cannot be carried (it holds NUL or a lone surrogate): such an object
  // cannot be read whole.
  virtual bool GetOwnKeys(std::vector<std::string>* keys) const = 0;

  // Equal for two handles of the same engine value while both are alive;
  // lets converters stop at an object that contains itself.
  virtual const void* Identity() const = 0;
};

// Makes new values in the context of the current call.
class ScriptContext {
 public:
  virtual ~ScriptContext() = default;

  virtual ScriptValuePtr NewUndefined() = 0;
  virtual ScriptValuePtr NewNull() = 0;
  virtual ScriptValuePtr NewBool(bool value) = 0;
  virtual ScriptValuePtr NewNumber(double value) = 0;
  virtual ScriptValuePtr NewString(std::u16string_view value) = 0;
  virtual ScriptValuePtr NewArray() = 0;
  // A plain object: no accessors, no interceptors.
  virtual ScriptValuePtr NewObject() = 0;

  // Defines a plain data property (writable, enumerable, configurable), so no
  // setter of a prototype runs.
  virtual void SetElement(ScriptValue& array, std::uint32_t index, const ScriptValue& value) = 0;
  virtual void SetMember(ScriptValue& object, std::string_view key, const ScriptValue& value) = 0;

  // A slot on the context's global object that page script does not
  // enumerate. A value that must outlive the call belongs here rather than in
  // a C++ handle: every handle keeps the whole context alive, and the context
  // keeps the functions that own the handles. Reading an unset slot gives
  // undefined.
  virtual ScriptValuePtr GetHiddenSlot(std::string_view name) = 0;
  virtual void SetHiddenSlot(std::string_view name, const ScriptValue& value) = 0;
};

// What the functions registered on a page context call. `function_index` is
// the position of the called name in the list the functions were registered
// from. The result is never null.
class ScriptFunctionTarget {
 public:
  virtual ~ScriptFunctionTarget() = default;

  virtual ScriptValuePtr Call(std::size_t function_index, ScriptContext& context,
                              const std::vector<ScriptValuePtr>& arguments) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_SCRIPT_VALUE_H_
