#include "bridge/script_conversion.h"

#include <algorithm>
#include <vector>

#include "common/value_tree.h"

namespace quorvane {
namespace {

class ScriptReader {
 public:
  explicit ScriptReader(std::size_t max_values) : budget_(max_values) {}

  PageValue Read(const ScriptValue& value, int depth) {
    if (budget_ == 0) return Cut();
    --budget_;
    if (value.IsString()) return PageValue::String(value.GetString());
    if (value.IsNumber()) return PageValue::Number(value.GetDouble());
    if (value.IsBool()) return PageValue::Bool(value.GetBool());
    if (value.IsNull()) return PageValue::Null();
    if (!value.IsObject()) return PageValue();  // undefined, symbols, big integers
    const void* identity = value.Identity();
    if (depth >= kValueTreeMaxDepth ||
        std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end()) {
      return Cut();
    }
    ancestors_.push_back(identity);
    PageValue copy = value.IsArray() ? ReadArray(value, depth) : ReadObject(value, depth);
    ancestors_.pop_back();
    return copy;
  }

  bool cut() const { return cut_; }

 private:
  PageValue ReadArray(const ScriptValue& array, int depth) {
    PageValue copy = PageValue::NewArray();
    std::uint32_t length = array.GetArrayLength();
    // Known before any element is read: a length of 2^32-1 with nothing in
    // it would otherwise take seconds to find out.
    if (length > budget_) return Cut();
    PageValue::Array& elements = copy.MutableArray();
    elements.reserve(length);
    std::vector<double> numbers;
    std::vector<ScriptValuePtr> values;
    array.ReadElements(length, &numbers, &values);
    if (values.empty()) {
      budget_ -= numbers.size();
      for (double number : numbers) elements.push_back(PageValue::Number(number));
      return copy;
    }
    for (const ScriptValuePtr& value : values) {
      if (budget_ == 0) {
        Cut();
        break;
      }
      elements.push_back(Read(*value, depth + 1));
    }
    return copy;
  }

  PageValue ReadObject(const ScriptValue& object, int depth) {
    std::vector<std::string> keys;
    if (!object.GetOwnKeys(&keys) || keys.size() > budget_) return Cut();
    PageValue copy = PageValue::NewObject();
    // The keys are unique: each is appended, never looked for.
    PageValue::Object& members = copy.MutableObject();
    members.reserve(keys.size());
    for (std::string& key : keys) {
      if (budget_ == 0) {
        Cut();
        break;
      }
      PageValue member = Read(*object.GetMember(key), depth + 1);
      members.emplace_back(std::move(key), std::move(member));
    }
    return copy;
  }

  PageValue Cut() {
    cut_ = true;
    return PageValue();
  }

  std::vector<const void*> ancestors_;
  std::size_t budget_;
  bool cut_ = false;
};

ScriptValuePtr Make(ScriptContext& context, const PageValue& value, int depth) {
  switch (value.type()) {
    case PageValue::Type::kUndefined:
      return context.NewUndefined();
    case PageValue::Type::kNull:
      return context.NewNull();
    case PageValue::Type::kBool:
      return context.NewBool(value.GetBool());
    case PageValue::Type::kNumber:
      return context.NewNumber(value.GetDouble());
    case PageValue::Type::kString:
      return context.NewString(value.GetString());
    case PageValue::Type::kScript:
      return value.GetScript() ? value.GetScript() : context.NewUndefined();
    case PageValue::Type::kArray: {
      ScriptValuePtr array = context.NewArray();
      if (depth >= kValueTreeMaxDepth) return array;
      const PageValue::Array& elements = value.GetArray();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        context.SetElement(*array, static_cast<std::uint32_t>(i), *Make(context, elements[i], depth + 1));
      }
      return array;
    }
    case PageValue::Type::kObject: {
      ScriptValuePtr object = context.NewObject();
      if (depth >= kValueTreeMaxDepth) return object;
      for (const PageValue::Member& member : value.GetObject()) {
        context.SetMember(*object, member.first, *Make(context, member.second, depth + 1));
      }
      return object;
    }
  }
  return context.NewUndefined();
}

}  // namespace

PageValue ReadScriptValue(const ScriptValue& value, bool* cut, std::size_t max_values) {
  ScriptReader reader(max_values);
  PageValue copy = reader.Read(value, 0);
  if (cut != nullptr && reader.cut()) *cut = true;
  return copy;
}

ScriptValuePtr MakeScriptValue(ScriptContext& context, const PageValue& value) { return Make(context, value, 0); }

}  // namespace quorvane
