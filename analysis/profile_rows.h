// How every statistic of the user profile reads the diary: one statement of
// its own on the profiled connection, stepped row by row inside the pass's
// transaction, with the cancellation test between rows.
#ifndef VELMORA_ANALYSIS_PROFILE_ROWS_H_
#define VELMORA_ANALYSIS_PROFILE_ROWS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/value_tree.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// The connection of the profiled diary and the task's stop test.
struct ProfileScope {
  sqlite3* db = nullptr;
  std::function<bool()> cancelled;
};

// Runs `sql` and calls row(statement) for each row, asking the stop test
// after each one. False when the statement did not compile (the statistic
// keeps its empty value). A step that fails ends the rows quietly.
bool ForEachProfileRow(const ProfileScope& scope, const std::string& sql,
                       const std::function<void(sqlite3_stmt*)>& row);

// Column 0 of the first row of `sql` as text (empty for NULL or no
// row) or as an int (0 then).
std::string FirstProfileText(const ProfileScope& scope, const std::string& sql);
std::int32_t FirstProfileInt(const ProfileScope& scope, const std::string& sql);

// A JSON column value parsed strictly, nesting limited to kValueTreeMaxDepth;
// stray bytes read as U+FFFD. Nothing when it does not parse.
std::optional<ValueTree> ParseProfileJson(std::string_view text);

// A 64-bit counter handed to the page as its low 32 bits.
inline std::int32_t Low32(std::uint64_t counter) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter));
}

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PROFILE_ROWS_H_
