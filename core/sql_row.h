// Result rows of the synchronous queries as plain values; the bridge turns
// them into script objects on the page's thread.
//
// One column becomes one property named as SQLite names the column: NULL is
// null, a REAL a number, TEXT a string, an INTEGER the object {"high", "low"}
// of two signed 32-bit halves (whatever its size), and a BLOB no property at
// all. A later column of the same name replaces the earlier one's value in
// the earlier one's place.
#ifndef VELMORA_CORE_SQL_ROW_H_
#define VELMORA_CORE_SQL_ROW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/value_tree.h"

struct sqlite3_stmt;

namespace quorvane {

// A row integer as the page receives it: high is the upper 32 bits (arithmetic
// shift, so the sign survives), low the lower 32 bits read as signed. The page
// rebuilds the value as high * 2^32 + (low read as unsigned), so 3000000000
// is {0, -1294967296} and -1 is {-1, -1}.
struct RowIntegerHalves {
  std::int32_t high;
  std::int32_t low;
};

constexpr RowIntegerHalves SplitRowInteger(std::int64_t value) {
  return {static_cast<std::int32_t>(value >> 32),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF))};
}

constexpr std::int64_t JoinRowInteger(std::int32_t high, std::int32_t low) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(high))
                                       << 32 |
                                   static_cast<std::uint32_t>(low));
}

// null, an integer (handed to the page as RowIntegerHalves), a number, a text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct SqlColumn {
  std::string name;
  SqlValue value;
};

class SqlRow {
 public:
  // Sets `name`, keeping the position of an earlier column of that name.
  void Set(std::string_view name, SqlValue value);
  // Sets every non-blob column of the statement's current row.
  void SetFromStatement(sqlite3_stmt* stmt);

  const std::vector<SqlColumn>& columns() const { return columns_; }
  bool empty() const { return columns_.empty(); }
  // The value of `name`, or null when there is none.
  const SqlValue* Find(std::string_view name) const;

 private:
  std::vector<SqlColumn> columns_;
};

// The row as a value tree object: {"high": h, "low": l} for integers. A value
// tree object keeps its keys sorted, not in column order; callers that care
// about the order read columns() instead.
ValueTree SqlRowToValueTree(const SqlRow& row);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_ROW_H_
