/*
 * Builds and reads PageValue, a variant whose empty monostate stands for undefined, beside null,
 * bool, double, UTF-16 text, arrays, key-ordered members and script values. Readers check the held
 * kind and otherwise return false, 0 or a shared empty constant, so they never throw.
 * MutableArray, MutableObject, Append and Set first replace a value of another kind.
 */
#include "bridge/page_value.h"

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// These are handed out by reference when the kind does not match, so they live at namespace scope
// and outlive every caller.
const std::u16string kEmptyString;
const PageValue::Array kEmptyArray;
const PageValue::Object kEmptyObject;
const ScriptValuePtr kNoScript;

}  // namespace

PageValue PageValue::Null() {
  PageValue value;
  value.value_ = NullTag{};
  return value;
}

PageValue PageValue::Bool(bool flag) {
  PageValue value;
  value.value_ = flag;
  return value;
}

PageValue PageValue::Number(double number) {
  PageValue value;
  value.value_ = number;
  return value;
}

PageValue PageValue::String(std::u16string text) {
  PageValue value;
  value.value_ = std::move(text);
  return value;
}

PageValue PageValue::StringUtf8(std::string_view text) { return String(Utf8ToWide(text)); }

PageValue PageValue::NewArray(Array elements) {
  PageValue value;
  value.value_ = std::move(elements);
  return value;
}

PageValue PageValue::NewObject(Object members) {
  PageValue value;
  value.value_ = std::move(members);
  return value;
}

PageValue PageValue::Script(ScriptValuePtr script) {
  PageValue value;
  value.value_ = std::move(script);
  return value;
}

bool PageValue::GetBool() const { return IsBool() && std::get<bool>(value_); }

double PageValue::GetDouble() const { return IsNumber() ? std::get<double>(value_) : 0.0; }

// IsInt admits only whole numbers in the int32 range, so the cast never meets a fraction or an
// overflow; 1.5 reads as 0.
std::int32_t PageValue::GetInt() const { return IsInt() ? static_cast<std::int32_t>(std::get<double>(value_)) : 0; }

std::uint32_t PageValue::GetUInt() const {
  return IsUInt() ? static_cast<std::uint32_t>(std::get<double>(value_)) : 0;
}

const std::u16string& PageValue::GetString() const {
  return IsString() ? std::get<std::u16string>(value_) : kEmptyString;
}

std::string PageValue::GetStringUtf8() const { return WideToUtf8(GetString()); }

const PageValue::Array& PageValue::GetArray() const { return IsArray() ? std::get<Array>(value_) : kEmptyArray; }

const PageValue::Object& PageValue::GetObject() const {
  // This checks kObject, not IsObject, because IsObject also accepts arrays and std::get<Object>
  // on an array would throw.
  return type() == Type::kObject ? std::get<Object>(value_) : kEmptyObject;
}

const ScriptValuePtr& PageValue::GetScript() const {
  return type() == Type::kScript ? std::get<ScriptValuePtr>(value_) : kNoScript;
}

PageValue::Array& PageValue::MutableArray() {
  if (!IsArray()) value_ = Array{};
  return std::get<Array>(value_);
}

PageValue::Object& PageValue::MutableObject() {
  if (type() != Type::kObject) value_ = Object{};
  return std::get<Object>(value_);
}

// A linear scan where the first match wins. The pointer goes into the member vector and dies when
// a later Set or MutableObject grows or replaces it.
const PageValue* PageValue::Find(std::string_view key) const {
  if (type() != Type::kObject) return nullptr;
  for (const Member& member : std::get<Object>(value_)) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

PageValue& PageValue::Append(PageValue element) {
  Array& array = MutableArray();
  array.push_back(std::move(element));
  return array.back();
}

PageValue& PageValue::Set(std::string_view key, PageValue member) {
  Object& object = MutableObject();
  for (Member& existing : object) {
    if (existing.first == key) {
      existing.second = std::move(member);
      return existing.second;
    }
  }
  // A new key goes last, which keeps the insertion order the page sees.
  object.emplace_back(std::string(key), std::move(member));
  return object.back().second;
}

PageValue HighLowObject(std::int64_t value) {
  // Shifting the unsigned bits keeps the sign out of the high half: 3000000000 gives high 0 and
  // low 3000000000 - 2^32 = -1294967296.
  auto bits = static_cast<std::uint64_t>(value);
  PageValue object = PageValue::NewObject();
  object.Set("high", PageValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))));
  object.Set("low", PageValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))));
  return object;
}

}  // namespace quorvane
