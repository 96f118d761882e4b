/*
 * Turns page values into SQL terms. SqlBindValueFromValueTree picks a variant alternative by JSON
 * kind, and BindSqlValue forwards each alternative to the matching SqlStatement bind.
 * NumberToInt32 wraps numbers to 32 bits, and DayText builds day strings.
 */
#include "core/sql_values.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/sql_statement.h"

namespace quorvane {

SqlBindValue SqlBindValueFromValueTree(const ValueTree& value) {
  if (value.is_boolean()) return value.get<bool>();
  // This check comes before is_number, so 7 binds as an int32. 3000000000 is out of range, falls
  // through, and binds as the double 3000000000.0.
  if (const std::optional<std::int32_t> integer = Int32Value(value)) return *integer;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return nullptr;
  return SqlUnbound{};
}

void BindSqlValue(SqlStatement& statement, int index, const SqlBindValue& value) {
  if (const auto* flag = std::get_if<bool>(&value)) {
    statement.BindInt(index, *flag ? 1 : 0);
  } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
    statement.BindInt(index, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    statement.BindDouble(index, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    statement.BindText(index, *text);
  } else if (std::holds_alternative<std::nullptr_t>(value)) {
    statement.BindNull(index);
  }
}

std::int32_t NumberToInt32(const ValueTree& value) {
  if (value.is_number_integer()) {
    // Integers wrap through uint32: 4294967297 becomes 1, and 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
  }
  const double number = value.get<double>();
  if (!std::isfinite(number)) return 0;
  // fmod keeps the sign of the truncated value. For example, -1.9 truncates to -1, gains 2^32 to
  // become 4294967295, and casts to -1. 3000000000.0 is left as is and casts to -1294967296.
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(
      static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped)));
}

std::string DayText(std::int32_t year, std::int32_t month, std::int32_t day) {
  std::string text = std::to_string(year) + "-";
  if (month < 10) text += "0";
  text += std::to_string(month) + "-";
  if (day < 10) text += "0";
  text += std::to_string(day);
  return text;
}

}  // namespace quorvane
