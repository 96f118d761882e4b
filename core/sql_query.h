// The synchronous queries of the page: statements it writes itself and fixed
// questions whose statement the core builds with bound values. Each runs in
// one transaction under the database mutex on a connection of the map and
// commits before it returns (statements may change data; what succeeded is
// kept). Results are plain values; the SQL functions are registered when the
// connection opens.
#ifndef VELMORA_CORE_SQL_QUERY_H_
#define VELMORA_CORE_SQL_QUERY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/sql_row.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

// One object per statement, holding the columns of its last row (a blob
// column keeps what an earlier row set); a statement without rows, or that
// fails to compile, leaves its slot empty. Null (nullopt) when the path is
// not open, the transaction fails, or the LAST statement failed; earlier
// failures only leave their slot empty.
std::optional<std::vector<std::optional<SqlRow>>> SQLGetData(
    TaskManagerAbstract& core, const std::u16string& path,
    const std::vector<std::string>& statements);

// Every row with at least one column, in order; nullopt on any failure.
std::optional<std::vector<SqlRow>> SQLSelect(TaskManagerAbstract& core, const std::u16string& path,
                                             const std::string& statement);

// The first row; nullopt when there is none or anything failed.
std::optional<SqlRow> SQLSelectFirstAppear(TaskManagerAbstract& core, const std::u16string& path,
                                           const std::string& statement);

// Column 0 of the first row as a 32-bit integer (SQLite's conversion); 0 when
// there is no row or anything failed.
std::int32_t SQLGetCount(TaskManagerAbstract& core, const std::u16string& path,
                         const std::string& statement);

// True when the statement yields at least `count` rows (stepping stops
// there). A count of 0 or less is true for any open path, even when the
// statement fails; a path that is not open is false.
bool SQLIsThereCountedData(TaskManagerAbstract& core, const std::u16string& path,
                           const std::string& statement, std::int32_t count);

// Appends each distinct day "YYYY-MM-DD" of logs to `dates` (NULL skipped, in
// SQLite's order). True when every row was read; texts appended before a
// failure stay.
bool SQLEnumData(TaskManagerAbstract& core, const std::u16string& path,
                 std::vector<std::string>& dates);

// True when `table` has a row with that guid. Only the diary's tables with a
// guid column are accepted (logs, files and the import's mirrors); any other
// name is false.
bool SQLIsGUIDExists(TaskManagerAbstract& core, const std::u16string& path,
                     const std::string& table, const std::string& guid);

// One stored-file descriptor of the page. `valid` is false for an element
// that is not an object with a string "hash" and numbers "lowSize" and
// "highSize"; such a descriptor matches nothing.
struct FileDescriptor {
  bool valid = false;
  std::string hash;
  std::int32_t low_size = 0;
  std::int32_t high_size = 0;
};

// Descriptors from a page array as a value tree. Sizes are read as the page's
// 32-bit integer conversion of a number (whole part, modulo 2^32).
std::vector<FileDescriptor> FileDescriptorsFromValueTree(const ValueTree& array);

// For each descriptor the guid of the last files row with that hash and size
// (size = highSize * 2^32 + lowSize, lowSize signed), or "" when none. Nullopt
// when the path is not open or the transaction failed, or when the statement
// for the last descriptor could not be compiled.
std::optional<std::vector<std::string>> SQLGetExistFileGUIDList(
    TaskManagerAbstract& core, const std::u16string& path,
    const std::vector<FileDescriptor>& descriptors);

// The nearest day after (forward) or before the given day that has an entry
// whose text matches `pattern` (REGEXP); true and `date` set to "YYYY-MM-DD",
// or false with `date` unchanged.
bool SQLGetNextDate(TaskManagerAbstract& core, const std::u16string& path, std::int32_t year,
                    std::int32_t month, std::int32_t day, const std::string& pattern, bool forward,
                    std::string& date);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_QUERY_H_
