#include "bridge/script_conversion.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bridge/copy_text_scanner.h"
#include "bridge/json_text_pieces.h"
#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {
namespace {

// Reads the engine's copy text (ScriptValue::ReadCopyText) into page values.
class CopyTextReader {
 public:
  CopyTextReader(std::string_view text, const ScriptValue::NumberLists& number_lists)
      : scan_(text, number_lists) {}

  PageValue Read() {
    if (!scan_.Take('-')) {
      if (!scan_.Take('x')) return Malformed();
      cut_ = true;
    }
    PageValue value = Value(0);
    if (!scan_.AtEnd()) return Malformed();
    return value;
  }

  bool cut() const { return cut_; }

 private:
  PageValue Value(int depth) {
    switch (scan_.Peek()) {
      case 'u':
        scan_.Skip();
        return PageValue();
      case 'n':
        scan_.Skip();
        return PageValue::Null();
      case 't':
        scan_.Skip();
        return PageValue::Bool(true);
      case 'f':
        scan_.Skip();
        return PageValue::Bool(false);
      case 'x':
        scan_.Skip();
        cut_ = true;
        return PageValue();
      case '"':
        return PageValue::String(DecodeJsonStringLiteral(StringLiteral()));
      case '[':
        return Elements(depth);
      case '{':
        return Members(depth);
      case '#':
        return NumberList(depth);
      default:
        return Number();
    }
  }

  std::string_view StringLiteral(bool* plain = nullptr) {
    std::string_view literal = scan_.StringLiteral(plain);
    if (literal.empty()) cut_ = true;
    return literal;
  }

  PageValue Number() {
    double number = 0;
    if (!ParseCopyNumber(scan_.NumberText(), &number)) cut_ = true;
    return PageValue::Number(number);
  }

  // "#k": an array of the numbers of the k-th list.
  PageValue NumberList(int depth) {
    const std::vector<double>* numbers = scan_.List();
    if (depth >= kValueTreeMaxDepth || numbers == nullptr) return Malformed();
    PageValue::Array elements;
    elements.reserve(numbers->size());
    for (double number : *numbers) elements.push_back(PageValue::Number(number));
    return PageValue::NewArray(std::move(elements));
  }

  PageValue Elements(int depth) {
    scan_.Skip();
    PageValue array = PageValue::NewArray();
    if (depth >= kValueTreeMaxDepth) return Malformed();
    if (scan_.Take(']')) return array;
    do {
      array.MutableArray().push_back(Value(depth + 1));
    } while (scan_.Take(','));
    if (!scan_.Take(']')) return Malformed();
    return array;
  }

  // "{" keys as a JSON list, then "," and a value for each key read.
  PageValue Members(int depth) {
    scan_.Skip();
    if (depth >= kValueTreeMaxDepth || !scan_.Take('[')) return Malformed();
    // The keys go straight into the members, their values after them.
    PageValue object = PageValue::NewObject();
    PageValue::Object& members = object.MutableObject();
    bool carried = true;
    if (!scan_.Take(']')) {
      do {
        if (scan_.Peek() != '"') return Malformed();
        bool plain = false;
        std::string_view literal = StringLiteral(&plain);
        if (plain) {
          members.emplace_back(std::string(literal.substr(1, literal.size() - 2)), PageValue());
          continue;
        }
        std::optional<std::string> key = CarriedKey(literal);
        if (!key) carried = false;
        members.emplace_back(key.value_or(std::string()), PageValue());
      } while (scan_.Take(','));
      if (!scan_.Take(']')) return Malformed();
    }
    std::size_t read = 0;
    if (scan_.Peek() == '#') {  // the values as one list
      const std::vector<double>* numbers = scan_.List();
      if (numbers == nullptr || numbers->size() != members.size()) return Malformed();
      for (double number : *numbers) members[read++].second = PageValue::Number(number);
    }
    while (read < members.size() && scan_.Take(',')) members[read++].second = Value(depth + 1);
    members.resize(read);  // the budget ran out here
    while (scan_.Take(',')) Value(depth + 1);
    if (!scan_.Take('}')) return Malformed();
    if (!carried) {
      cut_ = true;
      return PageValue();
    }
    return object;
  }

  PageValue Malformed() {
    scan_.SkipToEnd();
    cut_ = true;
    return PageValue();
  }

  CopyTextScanner scan_;
  bool cut_ = false;
};

// Values that JSON carries as they are: no undefined, no number that is not
// finite, no value already made in the engine. Marks every array or object
// holding one in `mixed`, so that only those are built piece by piece.
bool HasJsonForm(const PageValue& value, std::unordered_set<const PageValue*>* mixed) {
  bool whole = true;
  switch (value.type()) {
    case PageValue::Type::kUndefined:
    case PageValue::Type::kScript:
      return false;
    case PageValue::Type::kNumber:
      return std::isfinite(value.GetDouble());
    case PageValue::Type::kArray:
      for (const PageValue& element : value.GetArray())
        whole = HasJsonForm(element, mixed) && whole;
      break;
    case PageValue::Type::kObject:
      for (const PageValue::Member& member : value.GetObject()) {
        // A key holding NUL is left out where members are set one by one.
        whole = member.first.find('\0') == std::string::npos && whole;
        whole = HasJsonForm(member.second, mixed) && whole;
      }
      break;
    default:
      return true;
  }
  if (!whole) mixed->insert(&value);
  return whole;
}

void AppendKey(std::string_view key, std::string* json) {
  const std::size_t start = json->size();
  json->resize(start + QuotedRoom(key.size()));
  json->resize(static_cast<std::size_t>(PutQuoted(key, json->data() + start) - json->data()));
}

// The JSON of a value with a JSON form; nesting beyond the limit is left
// empty, as Make leaves it.
void AppendJson(const PageValue& value, int depth, std::string* json) {
  switch (value.type()) {
    case PageValue::Type::kNull:
      *json += "null";
      break;
    case PageValue::Type::kBool:
      *json += value.GetBool() ? "true" : "false";
      break;
    case PageValue::Type::kNumber: {
      char digits[32];
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.GetDouble());
      json->append(digits, error == std::errc() ? end : digits);
      break;
    }
    case PageValue::Type::kString:
      AppendJsonStringLiteral(value.GetString(), json);
      break;
    case PageValue::Type::kArray: {
      *json += '[';
      if (depth < kValueTreeMaxDepth) {
        bool first = true;
        for (const PageValue& element : value.GetArray()) {
          if (!first) *json += ',';
          first = false;
          AppendJson(element, depth + 1, json);
        }
      }
      *json += ']';
      break;
    }
    case PageValue::Type::kObject: {
      *json += '{';
      if (depth < kValueTreeMaxDepth) {
        bool first = true;
        for (const PageValue::Member& member : value.GetObject()) {
          if (!first) *json += ',';
          first = false;
          AppendKey(member.first, json);
          *json += ':';
          AppendJson(member.second, depth + 1, json);
        }
      }
      *json += '}';
      break;
    }
    case PageValue::Type::kUndefined:
    case PageValue::Type::kScript:
      *json += "null";  // never: such values have no JSON form
      break;
  }
}

// Makes the script value of `value`: an array or object with a JSON form in
// one step by the engine's JSON reader, at the engine's speed; one holding
// values JSON has no form for piece by piece, its parts again in one step
// where they can be.
class ScriptMaker {
 public:
  ScriptMaker(ScriptContext& context, const PageValue& value) : context_(context) {
    HasJsonForm(value, &mixed_);
  }

  ScriptValuePtr Make(const PageValue& value, int depth) {
    switch (value.type()) {
      case PageValue::Type::kUndefined:
        return context_.NewUndefined();
      case PageValue::Type::kNull:
        return context_.NewNull();
      case PageValue::Type::kBool:
        return context_.NewBool(value.GetBool());
      case PageValue::Type::kNumber:
        return context_.NewNumber(value.GetDouble());
      case PageValue::Type::kString:
        return context_.NewString(value.GetString());
      case PageValue::Type::kScript:
        return value.GetScript() ? value.GetScript() : context_.NewUndefined();
      case PageValue::Type::kArray:
      case PageValue::Type::kObject:
        break;
    }
    if (mixed_.count(&value) == 0) {
      std::string json;
      AppendJson(value, depth, &json);
      if (ScriptValuePtr made = context_.NewFromJson(json)) return made;
    }
    if (value.IsArray()) {
      ScriptValuePtr array = context_.NewArray();
      if (depth >= kValueTreeMaxDepth) return array;
      const PageValue::Array& elements = value.GetArray();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        context_.SetElement(*array, static_cast<std::uint32_t>(i), *Make(elements[i], depth + 1));
      }
      return array;
    }
    ScriptValuePtr object = context_.NewObject();
    if (depth >= kValueTreeMaxDepth) return object;
    for (const PageValue::Member& member : value.GetObject()) {
      context_.SetMember(*object, member.first, *Make(member.second, depth + 1));
    }
    return object;
  }

 private:
  ScriptContext& context_;
  std::unordered_set<const PageValue*> mixed_;
};

}  // namespace

PageValue ReadScriptValue(const ScriptValue& value, bool* cut, std::size_t max_values) {
  ScriptValue::NumberLists number_lists;
  std::string text = value.ReadCopyText(max_values, kValueTreeMaxDepth, &number_lists);
  CopyTextReader reader(text, number_lists);
  PageValue copy = reader.Read();
  if (cut != nullptr && reader.cut()) *cut = true;
  return copy;
}

ScriptValuePtr MakeScriptValue(ScriptContext& context, const PageValue& value) {
  return ScriptMaker(context, value).Make(value, 0);
}

}  // namespace quorvane
