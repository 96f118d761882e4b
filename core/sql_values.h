// The page's values as SQL sees them, one rule each for every query, writer
// and task that takes values from the page or from stored JSON: the kind a
// value is bound as, the page's 32-bit reading of a number, and the text of a
// day as DATE(date) yields it.
#ifndef VELMORA_CORE_SQL_VALUES_H_
#define VELMORA_CORE_SQL_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "common/value_tree.h"

namespace quorvane {

class SqlStatement;

// A JSON integer within the 32-bit range, which the page's values carry as an
// int; nothing for every other value (booleans, larger integers, fractions).
// A template so that ordered JSON objects use the same rule.
template <typename Json>
std::optional<std::int32_t> Int32Value(const Json& value) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.template get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.template get<std::int64_t>();
    if (number >= kMin && number <= kMax) return static_cast<std::int32_t>(number);
  }
  return std::nullopt;
}

// One value bound by its kind: an int32 with sqlite3_bind_int, a bool as 1 or
// 0, any other number as a double, a text, null as NULL. SqlUnbound
// (undefined, objects, arrays) binds nothing, so the parameter stays NULL.
struct SqlUnbound {};
using SqlBindValue =
    std::variant<SqlUnbound, std::nullptr_t, bool, std::int32_t, double, std::string>;

SqlBindValue SqlBindValueFromValueTree(const ValueTree& value);

// A value without a parameter of its number is ignored, as SQLite reports it.
void BindSqlValue(SqlStatement& statement, int index, const SqlBindValue& value);

// The page's conversion of a number to a 32-bit integer: the whole part
// modulo 2^32, with NaN and infinities as 0. Only for numbers.
std::int32_t NumberToInt32(const ValueTree& value);

// "Y-MM-DD" as DATE(date) yields it: month and day padded to two digits, the
// year not padded.
std::string DayText(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_VALUES_H_
