#include "bridge/script_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {
namespace {

// Reads the engine's copy text (ScriptValue::ReadCopyText) into page values.
// The text is the engine's own; anything malformed ends the copy as cut
// rather than trusting it.
class CopyTextReader {
 public:
  CopyTextReader(std::string_view text, const ScriptValue::NumberLists& number_lists)
      : text_(text), number_lists_(number_lists) {}

  PageValue Read() {
    if (!Take('-')) {
      if (!Take('x')) return Malformed();
      cut_ = true;
    }
    PageValue value = Value(0);
    if (position_ != text_.size()) return Malformed();
    return value;
  }

  bool cut() const { return cut_; }

 private:
  char Peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

  bool Take(char expected) {
    if (Peek() != expected) return false;
    ++position_;
    return true;
  }

  PageValue Value(int depth) {
    switch (Peek()) {
      case 'u':
        ++position_;
        return PageValue();
      case 'n':
        ++position_;
        return PageValue::Null();
      case 't':
        ++position_;
        return PageValue::Bool(true);
      case 'f':
        ++position_;
        return PageValue::Bool(false);
      case 'x':
        ++position_;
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

  // The literal from its opening quote to its closing one, both included.
  std::string_view StringLiteral() {
    std::size_t start = position_++;
    while (position_ < text_.size() && text_[position_] != '"')
      position_ += text_[position_] == '\\' ? 2 : 1;
    if (position_ >= text_.size()) {
      position_ = text_.size();
      cut_ = true;
      return {};
    }
    ++position_;
    return text_.substr(start, position_ - start);
  }

  PageValue Number() {
    std::size_t start = position_;
    while (position_ < text_.size() && text_[position_] != ',' && text_[position_] != ']' &&
           text_[position_] != '}') {
      ++position_;
    }
    std::string_view digits = text_.substr(start, position_ - start);
    if (digits == "NaN") return PageValue::Number(std::numeric_limits<double>::quiet_NaN());
    if (digits == "Infinity") return PageValue::Number(std::numeric_limits<double>::infinity());
    if (digits == "-Infinity") return PageValue::Number(-std::numeric_limits<double>::infinity());
    double number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) cut_ = true;
    return PageValue::Number(number);
  }

  // "#k": an array of the numbers of the k-th list.
  PageValue NumberList(int depth) {
    const std::vector<double>* numbers = List();
    if (depth >= kValueTreeMaxDepth || numbers == nullptr) return Malformed();
    PageValue::Array elements;
    elements.reserve(numbers->size());
    for (double number : *numbers) elements.push_back(PageValue::Number(number));
    return PageValue::NewArray(std::move(elements));
  }

  // The list a "#k" names; null when there is none.
  const std::vector<double>* List() {
    std::size_t start = ++position_;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9')
      ++position_;
    std::size_t index = 0;
    std::from_chars_result parsed =
        std::from_chars(text_.data() + start, text_.data() + position_, index);
    if (parsed.ec != std::errc() || index >= number_lists_.size()) return nullptr;
    return &number_lists_[index];
  }

  PageValue Elements(int depth) {
    ++position_;
    PageValue array = PageValue::NewArray();
    if (depth >= kValueTreeMaxDepth) return Malformed();
    if (Take(']')) return array;
    do {
      array.MutableArray().push_back(Value(depth + 1));
    } while (Take(','));
    if (!Take(']')) return Malformed();
    return array;
  }

  // "{" keys as a JSON list, then "," and a value for each key read.
  PageValue Members(int depth) {
    ++position_;
    if (depth >= kValueTreeMaxDepth || !Take('[')) return Malformed();
    // The keys go straight into the members, their values after them.
    PageValue object = PageValue::NewObject();
    PageValue::Object& members = object.MutableObject();
    bool carried = true;
    if (!Take(']')) {
      do {
        if (Peek() != '"') return Malformed();
        std::string_view literal = StringLiteral();
        std::string_view inner =
            literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : literal;
        if (inner.find('\\') == std::string_view::npos) {
          members.emplace_back(std::string(inner), PageValue());
          continue;
        }
        // A key that holds NUL or a lone surrogate cannot be carried.
        std::u16string key = DecodeJsonStringLiteral(literal);
        if (key.find(u'\0') != std::u16string::npos || HasLoneSurrogate(key)) carried = false;
        members.emplace_back(WideToUtf8(key), PageValue());
      } while (Take(','));
      if (!Take(']')) return Malformed();
    }
    std::size_t read = 0;
    if (Peek() == '#') {  // the values as one list
      const std::vector<double>* numbers = List();
      if (numbers == nullptr || numbers->size() != members.size()) return Malformed();
      for (double number : *numbers) members[read++].second = PageValue::Number(number);
    }
    while (read < members.size() && Take(',')) members[read++].second = Value(depth + 1);
    members.resize(read);  // the budget ran out here
    while (Take(',')) Value(depth + 1);
    if (!Take('}')) return Malformed();
    if (!carried) {
      cut_ = true;
      return PageValue();
    }
    return object;
  }

  PageValue Malformed() {
    position_ = text_.size();
    cut_ = true;
    return PageValue();
  }

  std::string_view text_;
  const ScriptValue::NumberLists& number_lists_;
  std::size_t position_ = 0;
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
  *json += '"';
  for (char c : key) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *json += '\\';
      *json += c;
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      *json += "\\u00";
      *json += kHex[byte >> 4];
      *json += kHex[byte & 0xF];
    } else {
      *json += c;
    }
  }
  *json += '"';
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
