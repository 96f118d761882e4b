/*
 * Table-driven checks pin the conversions of sql_values at their edges. They cover both int32
 * bounds, the doubles and booleans that Int32Value refuses, the bind kind chosen for each JSON
 * kind, and how NumberToInt32 wraps integers, fractions, NaN and infinity.
 */
#include "core/sql_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace quorvane {
namespace {

TEST(DayText, PadsMonthAndDayButNotTheYear) {
  EXPECT_EQ(DayText(2024, 12, 9), "2024-12-09");
  EXPECT_EQ(DayText(2024, 5, 1), "2024-05-01");
  // The year is written as is: 987 stays 987, not 0987.
  EXPECT_EQ(DayText(987, 10, 31), "987-10-31");
}

TEST(Int32Value, OnlyIntegersOfThe32BitRange) {
  const struct {
    ValueTree value;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {ValueTree(7), 7},
      {ValueTree(-2147483648LL), -2147483647 - 1},
      {ValueTree(2147483647u), 2147483647},
      {ValueTree(2147483648u), std::nullopt},
      {ValueTree(-2147483649LL), std::nullopt},
      {ValueTree(1.0), std::nullopt},
      {ValueTree(true), std::nullopt},
      {ValueTree("7"), std::nullopt},
  };
  // On failure, dump() prints the case's value so that the failing row can be identified.
  for (const auto& c : cases) EXPECT_EQ(Int32Value(c.value), c.expected) << c.value.dump();
  // ordered_json goes through the same template and follows the same rule.
  EXPECT_EQ(Int32Value(nlohmann::ordered_json(-5)), -5);
}

TEST(SqlBindValueFromValueTree, BindsByThePagesValueKinds) {
  EXPECT_EQ(std::get<std::int32_t>(SqlBindValueFromValueTree(ValueTree(7))), 7);
  EXPECT_EQ(std::get<double>(SqlBindValueFromValueTree(ValueTree(3000000000u))), 3000000000.0);
  EXPECT_EQ(std::get<double>(SqlBindValueFromValueTree(ValueTree(1.5))), 1.5);
  EXPECT_TRUE(std::get<bool>(SqlBindValueFromValueTree(ValueTree(true))));
  EXPECT_EQ(std::get<std::string>(SqlBindValueFromValueTree(ValueTree("a"))), "a");
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(SqlBindValueFromValueTree(ValueTree())));
  EXPECT_TRUE(std::holds_alternative<SqlUnbound>(SqlBindValueFromValueTree(ValueTree::array())));
  EXPECT_TRUE(std::holds_alternative<SqlUnbound>(SqlBindValueFromValueTree(ValueTree::object())));
}

TEST(NumberToInt32, WholePartModulo2To32) {
  const struct {
    ValueTree value;
    std::int32_t expected;
  } cases[] = {
      {ValueTree(5), 5},
      {ValueTree(2147483648LL), -2147483647 - 1},
      {ValueTree(4294967297LL), 1},
      {ValueTree(-1), -1},
      {ValueTree(3000000000.0), -1294967296},
      {ValueTree(-1.9), -1},
      {ValueTree(4294967296.5), 0},
      {ValueTree(std::numeric_limits<double>::infinity()), 0},
      {ValueTree(std::nan("")), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToInt32(c.value), c.expected) << c.value.dump();
}

}  // namespace
}  // namespace quorvane
