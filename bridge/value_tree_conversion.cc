/*
 * Converts between page values and value trees by recursion: ToTree and FromTree each handle one
 * level, carry the depth from the root and share one cut flag that any container past
 * kValueTreeMaxDepth sets. The public entry points start at depth 0 with a local flag and copy it
 * out only when a cut happened and the caller passed a pointer, so a caller's flag can be set but
 * is never cleared. The script-engine variants chain these with ReadScriptValue or
 * MakeScriptValue, handing both steps the same pointer.
 */
#include "bridge/value_tree_conversion.h"

#include <nlohmann/json.hpp>

#include "bridge/script_conversion.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

// Only the array and object cases check depth, so a scalar at the limit still converts while a
// container there becomes null: with a limit of 2, [[[1]]] comes out as [[null]].
ValueTree ToTree(const PageValue& value, int depth, bool* cut) {
  switch (value.type()) {
    case PageValue::Type::kBool:
      return value.GetBool();
    case PageValue::Type::kNumber: {
      std::int32_t integer = 0;
      if (TreeInteger(value.GetDouble(), &integer)) return integer;
      return value.GetDouble();
    }
    case PageValue::Type::kString:
      return value.GetStringUtf8();
    case PageValue::Type::kArray: {
      ValueTree list = ValueTree::array();
      if (depth >= kValueTreeMaxDepth) {
        *cut = true;
        return nullptr;
      }
      // A cut inside one element leaves null in its slot; the other elements still convert.
      for (const PageValue& element : value.GetArray()) list.push_back(ToTree(element, depth + 1, cut));
      return list;
    }
    case PageValue::Type::kObject: {
      ValueTree dictionary = ValueTree::object();
      if (depth >= kValueTreeMaxDepth) {
        *cut = true;
        return nullptr;
      }
      for (const PageValue::Member& member : value.GetObject()) {
        // Because members are assigned by key, a repeated member name keeps the value converted
        // last.
        dictionary[member.first] = ToTree(member.second, depth + 1, cut);
      }
      return dictionary;
    }
    case PageValue::Type::kUndefined:
    case PageValue::Type::kNull:
    case PageValue::Type::kScript:
      break;
  }
  return nullptr;
}

PageValue FromTree(const ValueTree& tree, int depth, bool* cut) {
  switch (tree.type()) {
    case ValueTree::value_t::null:
      return PageValue::Null();
    case ValueTree::value_t::boolean:
      return PageValue::Bool(tree.get<bool>());
    case ValueTree::value_t::number_integer:
      // Integers of either sign become doubles, so magnitudes above 2^53 may lose their low bits.
      return PageValue::Number(static_cast<double>(tree.get<std::int64_t>()));
    case ValueTree::value_t::number_unsigned:
      return PageValue::Number(static_cast<double>(tree.get<std::uint64_t>()));
    case ValueTree::value_t::number_float:
      return PageValue::Number(tree.get<double>());
    case ValueTree::value_t::string:
      return PageValue::String(Utf8ToWide(tree.get_ref<const std::string&>()));
    case ValueTree::value_t::array: {
      if (depth >= kValueTreeMaxDepth) {
        *cut = true;
        return PageValue();
      }
      PageValue array = PageValue::NewArray();
      array.MutableArray().reserve(tree.size());
      for (const ValueTree& element : tree) array.Append(FromTree(element, depth + 1, cut));
      return array;
    }
    case ValueTree::value_t::object: {
      if (depth >= kValueTreeMaxDepth) {
        *cut = true;
        return PageValue();
      }
      PageValue object = PageValue::NewObject();
      object.MutableObject().reserve(tree.size());
      for (const auto& [key, member] : tree.items()) {
        object.MutableObject().emplace_back(key, FromTree(member, depth + 1, cut));
      }
      return object;
    }
    case ValueTree::value_t::binary:
    case ValueTree::value_t::discarded:
      break;
  }
  return PageValue();
}

}  // namespace

// The signed test comes first, so 0 to 2^31-1 keep their value; 3000000000.0 fails it, passes the
// unsigned one and is stored as 3000000000 - 2^32 = -1294967296.
bool TreeInteger(double number, std::int32_t* integer) {
  if (IsWholeInt32(number)) {
    *integer = static_cast<std::int32_t>(number);
    return true;
  }
  if (IsWholeUInt32(number)) {
    *integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return true;
  }
  return false;
}

ValueTree PageValueToValueTree(const PageValue& value, bool* cut) {
  bool local_cut = false;
  ValueTree tree = ToTree(value, 0, &local_cut);
  if (cut != nullptr && local_cut) *cut = true;
  return tree;
}

PageValue ValueTreeToPageValue(const ValueTree& tree, bool* cut) {
  bool local_cut = false;
  PageValue value = FromTree(tree, 0, &local_cut);
  if (cut != nullptr && local_cut) *cut = true;
  return value;
}

ValueTree ScriptValueToValueTree(const ScriptValue& value, bool* cut) {
  return PageValueToValueTree(ReadScriptValue(value, cut), cut);
}

ScriptValuePtr ValueTreeToScriptValue(ScriptContext& context, const ValueTree& tree, bool* cut) {
  return MakeScriptValue(context, ValueTreeToPageValue(tree, cut));
}

}  // namespace quorvane
