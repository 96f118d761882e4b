/*
 * Builds a SqlRow from the current row of a prepared statement and turns it into a value tree for
 * the page. Columns are kept in first-seen order with one slot per name; integers become {high,
 * low} halves via SplitRowInteger, and blobs are skipped.
 */
#include "core/sql_row.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "common/stored_literal.h"
#include "core/sql_statement.h"

namespace quorvane {

namespace {

// The two keys of an integer object, decoded through DecodeLiteral each time a row is converted.
constexpr StoredLiteral kHigh("high");
constexpr StoredLiteral kLow("low");

}  // namespace

// Linear search by name, so a duplicate name overwrites the earlier value in its original position
// instead of adding a column.
void SqlRow::Set(std::string_view name, SqlValue value) {
  for (SqlColumn& column : columns_) {
    if (column.name == name) {
      column.value = std::move(value);
      return;
    }
  }
  columns_.push_back({std::string(name), std::move(value)});
}

void SqlRow::SetFromStatement(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (name == nullptr) continue;  // out of memory
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_NULL:
        Set(name, std::monostate{});
        break;
      case SQLITE_INTEGER:
        Set(name, static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
        break;
      case SQLITE_FLOAT:
        Set(name, sqlite3_column_double(stmt, i));
        break;
      case SQLITE_TEXT:
        // Text is copied into the row, so the row stays valid after the statement is finalized; an
        // unreadable text becomes "".
        Set(name, std::string(ColumnText(stmt, i).value_or("")));
        break;
      // Because a blob never calls Set, an earlier column of the same name keeps its value.
      default:  // blobs never reach the page through a row
        break;
    }
  }
}

const SqlValue* SqlRow::Find(std::string_view name) const {
  for (const SqlColumn& column : columns_) {
    if (column.name == name) return &column.value;
  }
  return nullptr;
}

// Each name appears once in the row, so every key is assigned once; 3000000000 becomes {"high": 0,
// "low": -1294967296}.
ValueTree SqlRowToValueTree(const SqlRow& row) {
  ValueTree object = ValueTree::object();
  for (const SqlColumn& column : row.columns()) {
    ValueTree& slot = object[column.name];
    if (const auto* integer = std::get_if<std::int64_t>(&column.value)) {
      const RowIntegerHalves halves = SplitRowInteger(*integer);
      slot = ValueTree{{DecodeLiteral(kHigh), halves.high}, {DecodeLiteral(kLow), halves.low}};
    } else if (const auto* real = std::get_if<double>(&column.value)) {
      slot = *real;
    } else if (const auto* text = std::get_if<std::string>(&column.value)) {
      slot = *text;
    } else {
      slot = nullptr;
    }
  }
  return object;
}

}  // namespace quorvane
