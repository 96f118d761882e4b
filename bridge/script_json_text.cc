#include "bridge/script_json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "bridge/copy_text_scanner.h"
#include "bridge/value_tree_conversion.h"
#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {
namespace {

// One value of the copy. The values sit in one flat list in the text's
// order, an array or object followed by the values of its elements or
// members, so that an object's members can be written in another order
// than they were read without a tree of their own.
struct CopyNode {
  enum class Kind : std::uint8_t {
    kNull,
    kTrue,
    kFalse,
    kNumber,
    kString,
    kArray,
    kObject,
    kNumberArray,   // its elements in `numbers`
    kNumberObject,  // its members' values in `numbers`
  };
  Kind kind = Kind::kNull;
  std::uint32_t count = 0;      // elements or members
  std::uint32_t end = 0;        // the index after this value and all inside it
  std::uint32_t first_key = 0;  // objects: where their keys start in the key list
  double number = 0;
  std::string_view literal;  // strings: the copy's literal, quotes included
  const std::vector<double>* numbers = nullptr;
};

struct CopyKey {
  std::string_view utf8;
  bool plain = true;  // the copy's literal holds it as it is, unescaped
};

// Reads the copy text into the flat list; false when anything was left out
// or the text is malformed.
class CopyNodeReader {
 public:
  CopyNodeReader(std::string_view text, const ScriptValue::NumberLists& number_lists)
      : scan_(text, number_lists) {}

  bool Read() { return scan_.Take('-') && Value(0) && scan_.AtEnd(); }

  const std::vector<CopyNode>& nodes() const { return nodes_; }
  const std::vector<CopyKey>& keys() const { return keys_; }

 private:
  using Kind = CopyNode::Kind;

  bool Value(int depth) {
    const std::size_t index = nodes_.size();
    nodes_.emplace_back();
    bool read = true;
    switch (scan_.Peek()) {
      case 'u':  // undefined is kept as null
      case 'n':
        scan_.Skip();
        break;
      case 't':
        scan_.Skip();
        nodes_[index].kind = Kind::kTrue;
        break;
      case 'f':
        scan_.Skip();
        nodes_[index].kind = Kind::kFalse;
        break;
      case '"':
        nodes_[index].kind = Kind::kString;
        nodes_[index].literal = scan_.StringLiteral();
        read = !nodes_[index].literal.empty();
        break;
      case '[':
        read = depth < kValueTreeMaxDepth && Elements(index, depth);
        break;
      case '{':
        read = depth < kValueTreeMaxDepth && Members(index, depth);
        break;
      case '#':
        nodes_[index].kind = Kind::kNumberArray;
        read = depth < kValueTreeMaxDepth && NumberList(index);
        break;
      case 'x':
        return false;
      default:
        nodes_[index].kind = Kind::kNumber;
        read = ParseCopyNumber(scan_.NumberText(), &nodes_[index].number);
        break;
    }
    nodes_[index].end = static_cast<std::uint32_t>(nodes_.size());
    return read;
  }

  bool NumberList(std::size_t index) {
    const std::vector<double>* numbers = scan_.List();
    if (numbers == nullptr) return false;
    nodes_[index].numbers = numbers;
    nodes_[index].count = static_cast<std::uint32_t>(numbers->size());
    return true;
  }

  bool Elements(std::size_t index, int depth) {
    scan_.Skip();
    nodes_[index].kind = Kind::kArray;
    if (scan_.Take(']')) return true;
    std::uint32_t count = 0;
    do {
      if (!Value(depth + 1)) return false;
      ++count;
    } while (scan_.Take(','));
    nodes_[index].count = count;
    return scan_.Take(']');
  }

  // "{" keys as a JSON list, then "," and a value for each key, or the
  // values as one number list.
  bool Members(std::size_t index, int depth) {
    scan_.Skip();
    if (!scan_.Take('[')) return false;
    const std::size_t first_key = keys_.size();
    if (!scan_.Take(']')) {
      do {
        if (scan_.Peek() != '"' || !Key(scan_.StringLiteral())) return false;
      } while (scan_.Take(','));
      if (!scan_.Take(']')) return false;
    }
    const std::size_t key_count = keys_.size() - first_key;
    nodes_[index].kind = Kind::kObject;
    nodes_[index].first_key = static_cast<std::uint32_t>(first_key);
    std::size_t read = 0;
    if (scan_.Peek() == '#') {
      if (!NumberList(index) || nodes_[index].numbers->size() != key_count) return false;
      nodes_[index].kind = Kind::kNumberObject;
      read = key_count;
    }
    for (; read < key_count && scan_.Take(','); ++read) {
      if (!Value(depth + 1)) return false;
    }
    // Keys left without a value (the budget ran out there) are dropped;
    // values beyond the keys are read only to find what they leave out.
    nodes_[index].count = static_cast<std::uint32_t>(read);
    const std::size_t kept = nodes_.size();
    while (scan_.Take(',')) {
      if (!Value(depth + 1)) return false;
    }
    nodes_.resize(kept);
    return scan_.Take('}');
  }

  // A key that holds NUL or a lone surrogate cannot be carried.
  bool Key(std::string_view literal) {
    if (IsPlainLiteral(literal)) {
      keys_.push_back({literal.substr(1, literal.size() - 2), true});
      return true;
    }
    if (literal.empty()) return false;
    const std::u16string key = DecodeJsonStringLiteral(literal);
    if (key.find(u'\0') != std::u16string::npos || HasLoneSurrogate(key)) return false;
    keys_.push_back({decoded_keys_.emplace_back(WideToUtf8(key)), false});
    return true;
  }

  CopyTextScanner scan_;
  std::vector<CopyNode> nodes_;
  std::vector<CopyKey> keys_;
  std::deque<std::string> decoded_keys_;  // a deque keeps its texts in place
};

// Appends `utf8` (whole UTF-8) quoted, escaped as the value tree's writer
// escapes it.
void AppendQuoted(std::string_view utf8, std::string* json) {
  static constexpr char kHex[] = "0123456789abcdef";
  *json += '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\b':
        *json += "\\b";
        break;
      case '\t':
        *json += "\\t";
        break;
      case '\n':
        *json += "\\n";
        break;
      case '\f':
        *json += "\\f";
        break;
      case '\r':
        *json += "\\r";
        break;
      case '"':
        *json += "\\\"";
        break;
      case '\\':
        *json += "\\\\";
        break;
      default:
        if (byte < 0x20) {
          *json += "\\u00";
          *json += kHex[byte >> 4];
          *json += kHex[byte & 0xF];
        } else {
          *json += c;
        }
    }
  }
  *json += '"';
}

void AppendNumber(double number, std::string* json) {
  char digits[64];
  char* end = digits;
  std::int32_t integer = 0;
  if (TreeInteger(number, &integer)) {
    end = std::to_chars(digits, digits + sizeof digits, integer).ptr;
  } else if (!std::isfinite(number)) {
    *json += "null";
    return;
  } else {
    // The tree writer's own shortest form, so that the digits are its digits.
    end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
  }
  json->append(digits, end);
}

// Writes the flat list as the value tree's writer writes the tree.
class JsonTextWriter {
 public:
  JsonTextWriter(const CopyNodeReader& copy, std::string* json)
      : nodes_(copy.nodes()), keys_(copy.keys()), json_(*json) {}

  void Write() { Value(0, 0); }

 private:
  using Kind = CopyNode::Kind;

  // A member in the order of writing: its key and its value (the value's
  // node, or its place in a number list).
  struct Member {
    std::uint64_t prefix;  // KeyPrefix of the key, which orders most keys alone
    std::uint32_t key;
    std::uint32_t value;
  };

  // The first eight bytes of a key as one number that orders as the bytes
  // do; a shorter key is filled with zeros, which sort it first, as no key
  // holds NUL.
  static std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
  }

  // Byte order of the keys; a key given twice in the order it was given.
  bool Before(const Member& a, const Member& b) const {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = keys_[a.key].utf8.compare(keys_[b.key].utf8);
    return order < 0 || (order == 0 && a.key < b.key);
  }

  void Value(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    switch (node.kind) {
      case Kind::kNull:
        json_ += "null";
        break;
      case Kind::kTrue:
        json_ += "true";
        break;
      case Kind::kFalse:
        json_ += "false";
        break;
      case Kind::kNumber:
        AppendNumber(node.number, &json_);
        break;
      case Kind::kString:
        String(node.literal);
        break;
      case Kind::kArray:
      case Kind::kNumberArray:
        Elements(index, indent);
        break;
      case Kind::kObject:
      case Kind::kNumberObject:
        Members(index, indent);
        break;
    }
  }

  void String(std::string_view literal) {
    if (IsPlainLiteral(literal)) {
      json_ += literal;
    } else {
      AppendQuoted(WideToUtf8(DecodeJsonStringLiteral(literal)), &json_);
    }
  }

  void Elements(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    if (node.count == 0) {
      json_ += "[]";
      return;
    }
    json_ += "[\n";
    std::uint32_t element = index + 1;
    for (std::uint32_t i = 0; i < node.count; ++i) {
      if (i > 0) json_ += ",\n";
      Indent(indent + kIndentStep);
      if (node.kind == Kind::kNumberArray) {
        AppendNumber((*node.numbers)[i], &json_);
      } else {
        Value(element, indent + kIndentStep);
        element = nodes_[element].end;
      }
    }
    json_ += '\n';
    Indent(indent);
    json_ += ']';
  }

  void Members(std::uint32_t index, std::size_t indent) {
    const CopyNode& node = nodes_[index];
    if (node.count == 0) {
      json_ += "{}";
      return;
    }
    // This object's members go on top of the shared list and come off it
    // when it is written; members of objects inside it go above them.
    const std::size_t base = members_.size();
    const bool numbers = node.kind == Kind::kNumberObject;
    std::uint32_t value = index + 1;
    for (std::uint32_t i = 0; i < node.count; ++i) {
      const std::uint32_t key = node.first_key + i;
      members_.push_back({KeyPrefix(keys_[key].utf8), key, numbers ? i : value});
      if (!numbers) value = nodes_[value].end;
    }
    const std::size_t top = members_.size();
    auto before = [this](const Member& a, const Member& b) { return Before(a, b); };
    if (!std::is_sorted(members_.begin() + base, members_.end(), before))
      std::sort(members_.begin() + base, members_.end(), before);

    json_ += "{\n";
    bool first = true;
    for (std::size_t i = base; i < top; ++i) {
      const Member member = members_[i];
      const CopyKey& key = keys_[member.key];
      // A key given twice keeps its last value.
      if (i + 1 < top && keys_[members_[i + 1].key].utf8 == key.utf8) continue;
      if (!first) json_ += ",\n";
      first = false;
      Indent(indent + kIndentStep);
      Key(key);
      json_ += ": ";
      if (numbers) {
        AppendNumber((*node.numbers)[member.value], &json_);
      } else {
        Value(member.value, indent + kIndentStep);
      }
    }
    members_.resize(base);
    json_ += '\n';
    Indent(indent);
    json_ += '}';
  }

  void Key(const CopyKey& key) {
    if (key.plain) {
      json_ += '"';
      json_ += key.utf8;
      json_ += '"';
    } else {
      AppendQuoted(key.utf8, &json_);
    }
  }

  void Indent(std::size_t width) { json_.append(width, ' '); }

  static constexpr std::size_t kIndentStep = 2;

  const std::vector<CopyNode>& nodes_;
  const std::vector<CopyKey>& keys_;
  std::string& json_;
  std::vector<Member> members_;
};

}  // namespace

bool ReadScriptJsonText(const ScriptValue& value, std::string* json, std::size_t max_values) {
  json->clear();
  ScriptValue::NumberLists number_lists;
  const std::string text = value.ReadCopyText(max_values, kValueTreeMaxDepth, &number_lists);
  CopyNodeReader copy(text, number_lists);
  if (!copy.Read()) return false;
  std::size_t numbers = 0;
  for (const std::vector<double>& list : number_lists) numbers += list.size();
  // Room for the indentation and the numbers' digits, so that the text is
  // seldom moved as it grows.
  json->reserve(text.size() * 2 + numbers * 32);
  JsonTextWriter(copy, json).Write();
  return true;
}

}  // namespace quorvane
