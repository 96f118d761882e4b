/*
 * Parses JSON text under a depth cap, finds the first number stored under a key, and merges a
 * shipped tree into the user's. KindOf sorts each value into the page's kinds, keeping integers
 * that fit 32 bits apart from all other numbers. MergeValueTrees recurses only where both sides
 * share a container kind, keeps the user's value everywhere else, and passes one `changed` flag
 * down the whole recursion. That flag is only ever set, never cleared, so callers start it false.
 */
#include "export/json_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

enum class Kind { kNull, kBool, kInt, kDouble, kString, kObject, kArray, kInvalid };

Kind KindOf(const ValueTree& value) {
  using Type = ValueTree::value_t;
  switch (value.type()) {
    case Type::null:
      return Kind::kNull;
    case Type::boolean:
      return Kind::kBool;
    // 2147483647 and -2147483648 are kInt, but 2147483648 is kDouble, so a user's 5000000000 is
    // never merged with a shipped 1.
    case Type::number_integer: {
      const auto n = value.get<std::int64_t>();
      return n >= std::numeric_limits<std::int32_t>::min() &&
                     n <= std::numeric_limits<std::int32_t>::max()
                 ? Kind::kInt
                 : Kind::kDouble;
    }
    case Type::number_unsigned:
      return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max() ? Kind::kInt
                                                                                    : Kind::kDouble;
    case Type::number_float:
      return Kind::kDouble;
    case Type::string:
      return Kind::kString;
    case Type::object:
      return Kind::kObject;
    case Type::array:
      return Kind::kArray;
    default:
      return Kind::kInvalid;  // binary and discarded values
  }
}

// A copy in which values of no page kind become null.
ValueTree CopyOf(const ValueTree& value) {
  return KindOf(value) == Kind::kInvalid ? ValueTree() : value;
}

}  // namespace

std::optional<ValueTree> ParseJsonDocument(std::string_view utf8) {
  // The parser would stop at a NUL and take what came before it.
  if (utf8.find('\0') != std::string_view::npos) return std::nullopt;
  // Thrown from the callback to stop the parse; the catch below turns it, like any parse error,
  // into nothing.
  struct TooDeep {};
  try {
    ValueTree parsed = ValueTree::parse(utf8, [](int depth, ValueTree::parse_event_t, ValueTree&) {
      if (depth >= kValueTreeMaxDepth) throw TooDeep();  // depth counts from 0
      return true;
    });
    return parsed;
  } catch (...) {
    return std::nullopt;
  }
}

// A key's own value is checked and then searched before the next key is looked at, so
// {"b":{"__version":1},"c":{"__version":2}} gives 1. A match that is not a number is skipped, but
// its children are still searched.
std::optional<double> FindNumberByKey(const ValueTree& value, std::string_view key) {
  if (value.is_object()) {
    for (const auto& [name, child] : value.items()) {
      if (name == key && child.is_number()) return child.get<double>();
      if (std::optional<double> found = FindNumberByKey(child, key)) return found;
    }
  } else if (value.is_array()) {
    for (const ValueTree& child : value) {
      if (std::optional<double> found = FindNumberByKey(child, key)) return found;
    }
  }
  return std::nullopt;
}

ValueTree MergeValueTrees(const ValueTree* shipped, const ValueTree* user, bool& changed) {
  if (user == nullptr) {
    changed = true;
    return shipped != nullptr ? CopyOf(*shipped) : ValueTree();
  }
  const Kind kind = KindOf(*user);
  if (kind != (shipped != nullptr ? KindOf(*shipped) : Kind::kNull)) return CopyOf(*user);
  if (kind == Kind::kObject) {
    ValueTree merged = ValueTree::object();
    for (const auto& [name, value] : shipped->items()) {
      auto mine = user->find(name);
      // A key the user lacks recurses with a null user, which copies the shipped value and sets
      // `changed`.
      merged[name] = MergeValueTrees(&value, mine != user->end() ? &*mine : nullptr, changed);
    }
    for (const auto& [name, value] : user->items()) {
      if (!shipped->contains(name)) merged[name] = CopyOf(value);
    }
    return merged;
  }
  if (kind == Kind::kArray) {
    ValueTree merged = ValueTree::array();
    // Shipped [1,2,3] with user [7] gives [7,2,3] and sets `changed`. Shipped [1] with user [7,8]
    // gives [7,8], because index 1 compares a missing value (null) with an integer and keeps the
    // user's 8.
    const std::size_t length = std::max(shipped->size(), user->size());
    for (std::size_t i = 0; i < length; ++i) {
      const ValueTree* theirs = i < shipped->size() ? &(*shipped)[i] : nullptr;
      const ValueTree* mine = i < user->size() ? &(*user)[i] : nullptr;
      merged.push_back(MergeValueTrees(theirs, mine, changed));
    }
    return merged;
  }
  return CopyOf(*user);
}

}  // namespace quorvane
