// A plain copy of a page value: what the bridge's handlers take as arguments
// and give back as results, so that only the adapter touches script values.
//
// It keeps what the page can tell apart and a value tree cannot: undefined
// versus null, texts as UTF-16 (embedded NULs and lone surrogates included),
// numbers as the page's doubles (so the int and uint tests stay the page's),
// and the order of an object's keys.
#ifndef VELMORA_BRIDGE_PAGE_VALUE_H_
#define VELMORA_BRIDGE_PAGE_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/script_value.h"

namespace quorvane {

class PageValue {
 public:
  enum class Type { kUndefined, kNull, kBool, kNumber, kString, kArray, kObject, kScript };
  using Array = std::vector<PageValue>;
  using Member = std::pair<std::string, PageValue>;  // key as UTF-8
  using Object = std::vector<Member>;

  PageValue() = default;  // undefined

  static PageValue Null();
  static PageValue Bool(bool value);
  static PageValue Number(double value);
  static PageValue Int(std::int32_t value) { return Number(value); }
  static PageValue String(std::u16string value);
  static PageValue StringUtf8(std::string_view value);
  static PageValue NewArray(Array elements = {});
  static PageValue NewObject(Object members = {});
  // A value a handler already made in the script engine (for results built
  // across several calls); handed back unchanged.
  static PageValue Script(ScriptValuePtr value);

  Type type() const { return static_cast<Type>(value_.index()); }
  bool IsUndefined() const { return type() == Type::kUndefined; }
  bool IsNull() const { return type() == Type::kNull; }
  bool IsBool() const { return type() == Type::kBool; }
  bool IsNumber() const { return type() == Type::kNumber; }
  bool IsInt() const { return IsNumber() && IsWholeInt32(std::get<double>(value_)); }
  bool IsUInt() const { return IsNumber() && IsWholeUInt32(std::get<double>(value_)); }
  bool IsDouble() const { return IsNumber(); }
  bool IsString() const { return type() == Type::kString; }
  bool IsArray() const { return type() == Type::kArray; }
  // Arrays are objects here as in the page.
  bool IsObject() const { return type() == Type::kObject || type() == Type::kArray; }

  // Strict readers: a value of another type reads as false, 0 or empty.
  bool GetBool() const;
  double GetDouble() const;
  std::int32_t GetInt() const;
  std::uint32_t GetUInt() const;
  const std::u16string& GetString() const;
  std::string GetStringUtf8() const;
  const Array& GetArray() const;
  const Object& GetObject() const;
  const ScriptValuePtr& GetScript() const;

  Array& MutableArray();
  Object& MutableObject();

  // Member lookup on an object value; null when missing or not an object.
  const PageValue* Find(std::string_view key) const;
  // Appends to an array value.
  PageValue& Append(PageValue element);
  // Sets a member of an object value: replaces the value of an existing key
  // (keeping its place) or appends the key.
  PageValue& Set(std::string_view key, PageValue member);

 private:
  struct NullTag {};
  std::variant<std::monostate, NullTag, bool, double, std::u16string, Array, Object, ScriptValuePtr> value_;
};

// A 64-bit integer as the page receives it whole: {"high": the upper 32 bits,
// "low": the lower 32 bits}, each half read as a signed 32-bit number (so a
// low half of 2^31 or more is negative).
PageValue HighLowObject(std::int64_t value);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_PAGE_VALUE_H_
