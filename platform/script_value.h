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

#include "platform/record_lists.h"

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
  virtual ScriptValuePtr GetMember(std::string_view key) const = 0;
  // The whole value copied by the engine in one pass, as the page sees it,
  // read where the page reads it (the browser's own objects included) and
  // by functions no page script can change. The copy text:
  //   u undefined (also symbols and big integers), n null, t true, f false,
  //   a number as the engine writes it ("NaN", "Infinity", "-0", "1e+21"),
  //   a string as a JSON string literal (lone surrogates escaped),
  //   [v,v,...] an array element by element (holes read undefined),
  //   {["key",...],v,v,...} any other object, functions included, by its own
  //     enumerable string keys in the engine's order, then their values
  //     (fewer values than keys when the budget ran out),
  //   x a part left out: nested deeper than `max_depth`, an object met again
  //     inside itself, an array longer or an object with more keys than the
  //     values left (known before any is read), or keys that could not be
  //     read.
  // The whole text starts with "x" when anything was left out, else "-".
  // Each value counts once against `max_values`, also where an object met
  // again repeats its copy (which is not read again); a copy that would
  // pass `max_values` is left out whole ("xx"). A getter or proxy trap that
  // throws reads as undefined.
  std::string ReadCopyText(std::size_t max_values, int max_depth) const {
    return ReadCopyText(max_values, max_depth, nullptr);
  }
  // The same, except that with `number_lists` the numbers of an array or
  // object holding numbers only (and enough of them to be worth it) may come
  // as one list, each number as the engine holds it: the array as "#k", the
  // object as {["key",...]#k}, naming the k-th list appended to
  // `number_lists`.
  using NumberLists = std::vector<std::vector<double>>;
  virtual std::string ReadCopyText(std::size_t max_values, int max_depth,
                                   NumberLists* number_lists) const = 0;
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
  // The value the engine's own JSON reader makes of `json` in one step (no
  // function the page can replace takes part): arrays and plain objects with
  // data properties, keys in the text's order. Null when `json` is not JSON.
  virtual ScriptValuePtr NewFromJson(const std::string& json) = 0;
  // An array of arrays of records made by the engine in one step, at the
  // speed of literals in page script: no function the page can replace takes
  // part, and no setter of a prototype runs. Null when `lists` cannot be
  // made so (its text is not whole UTF-8, a key is "__proto__" or holds NUL,
  // or its counts disagree).
  virtual ScriptValuePtr NewRecordLists(const RecordLists& lists) = 0;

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
