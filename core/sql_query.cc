/*
 * Runs read-only queries against the diary at `path`. Each helper opens a SqlTransaction through
 * the core, begins it, runs one or more SqlStatements, copies the rows it needs, and then commits.
 * A failed begin, compile, step or commit gives nullopt, false or 0, depending on the helper.
 * Statement texts are held as StoredLiterals and decoded when used. FileDescriptorsFromValueTree
 * turns a parsed JSON array into the descriptors that SQLGetExistFileGUIDList looks up in the
 * files table.
 */
#include "core/sql_query.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "core/diary_schema.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/sql_values.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kEnumDays("SELECT DISTINCT DATE(date) FROM logs;");
constexpr StoredLiteral kFileByHashAndSize("SELECT guid FROM files WHERE hash=? AND size=?");
// REGEXP here is the scalar function registered on the connection. The ORDER BY makes the first
// row returned the nearest matching day in the search direction.
constexpr StoredLiteral kNextDayForward(
    "SELECT DATE(date) FROM logs WHERE DATE(date) > ? AND REGEXP(?, text)"
    " ORDER BY DATE(date) ASC, rowid ASC;");
constexpr StoredLiteral kNextDayBackward(
    "SELECT DATE(date) FROM logs WHERE DATE(date) < ? AND REGEXP(?, text)"
    " ORDER BY DATE(date) DESC, rowid DESC;");
constexpr StoredLiteral kSelectGuidFrom("SELECT guid FROM ");
constexpr StoredLiteral kWhereGuidIs(" WHERE guid=?");
constexpr StoredLiteral kEndOfDay(" 23:59:59");
// Keys of each object in the array read by FileDescriptorsFromValueTree.
const char kHashKey[] = "hash";
const char kLowSizeKey[] = "lowSize";
const char kHighSizeKey[] = "highSize";

// 0 when a statement's stepping ended with SQLITE_DONE, its code otherwise.
int EndingStatus(int code) { return code == SQLITE_DONE ? 0 : code; }

}  // namespace

// Returns one slot per statement. A slot holds the last row its statement returned, or stays empty
// when the statement returned no row or did not compile. A compile failure does not stop the loop.
// last_status is overwritten by every statement, so only the last statement's outcome decides
// whether the result is nullopt.
std::optional<std::vector<std::optional<SqlRow>>> SQLGetData(
    TaskManagerAbstract& core, const std::u16string& path,
    const std::vector<std::string>& statements) {
  std::vector<std::optional<SqlRow>> slots(statements.size());
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return std::nullopt;
  int last_status = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    SqlStatement statement(transaction.db(), statements[i]);
    if (!statement.ok()) {
      last_status = statement.compile_result();
      continue;
    }
    SqlRow row;
    bool read_row = false;
    int code;
    // Each row replaces the previous one in `row`, so only the final row is kept.
    while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
      row.SetFromStatement(statement.get());
      read_row = true;
    }
    last_status = EndingStatus(code);
    if (read_row) slots[i] = std::move(row);
  }
  if (!transaction.Commit() || last_status != 0) return std::nullopt;
  return slots;
}

std::optional<std::vector<SqlRow>> SQLSelect(TaskManagerAbstract& core, const std::u16string& path,
                                             const std::string& statement_text) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return std::nullopt;
  std::vector<SqlRow> rows;
  int status;
  {
    SqlStatement statement(transaction.db(), statement_text);
    if (!statement.ok()) return std::nullopt;
    int code;
    while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
      // A row with no columns gives nothing to copy and is skipped.
      if (sqlite3_column_count(statement.get()) == 0) continue;
      SqlRow row;
      row.SetFromStatement(statement.get());
      rows.push_back(std::move(row));
    }
    status = EndingStatus(code);
  }
  if (!transaction.Commit() || status != 0) return std::nullopt;
  return rows;
}

// Only the first row is read. A statement that returns no row and a failure both give an empty
// optional.
std::optional<SqlRow> SQLSelectFirstAppear(TaskManagerAbstract& core, const std::u16string& path,
                                           const std::string& statement_text) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return std::nullopt;
  std::optional<SqlRow> row;
  {
    SqlStatement statement(transaction.db(), statement_text);
    if (!statement.ok()) return std::nullopt;
    if (statement.StepRetryingBusy() == SQLITE_ROW && sqlite3_column_count(statement.get()) > 0) {
      row.emplace();
      row->SetFromStatement(statement.get());
    }
  }
  if (!transaction.Commit()) return std::nullopt;
  return row;
}

// Returns column 0 of the first row. Every failure gives 0, which cannot be told apart from a real
// count of 0. This helper uses plain Step, without the busy retry.
std::int32_t SQLGetCount(TaskManagerAbstract& core, const std::u16string& path,
                         const std::string& statement_text) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return 0;
  std::int32_t count = 0;
  {
    SqlStatement statement(transaction.db(), statement_text);
    if (!statement.ok()) return 0;
    if (statement.Step() == SQLITE_ROW) count = sqlite3_column_int(statement.get(), 0);
  }
  return transaction.Commit() ? count : 0;
}

// The diary must be open even when `count` is 0 or negative; in that case no statement is run.
// Stepping stops once `count` rows have been seen. For example, with count 3 and five rows, it
// stops after the third row and returns true.
bool SQLIsThereCountedData(TaskManagerAbstract& core, const std::u16string& path,
                           const std::string& statement_text, std::int32_t count) {
  SqlTransaction transaction(core, path);
  if (!transaction.is_open()) return false;
  if (count <= 0) return true;
  if (!transaction.Begin()) return false;
  std::int32_t rows = 0;
  {
    SqlStatement statement(transaction.db(), statement_text);
    while (rows < count && statement.StepRetryingBusy() == SQLITE_ROW) ++rows;
  }
  return transaction.Commit() && rows >= count;
}

// Appends to `dates` without clearing it first. NULL days are skipped. The result is true only if
// stepping ended with SQLITE_DONE and the commit succeeded.
bool SQLEnumData(TaskManagerAbstract& core, const std::u16string& path,
                 std::vector<std::string>& dates) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  int code;
  {
    SqlStatement statement(transaction.db(), DecodeLiteral(kEnumDays));
    if (!statement.ok()) return false;
    while ((code = statement.Step()) == SQLITE_ROW) {
      if (sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) continue;
      dates.emplace_back(ColumnText(statement.get(), 0).value_or(""));
    }
  }
  return transaction.Commit() && code == SQLITE_DONE;
}

bool SQLIsGUIDExists(TaskManagerAbstract& core, const std::u16string& path,
                     const std::string& table, const std::string& guid) {
  // A table name cannot be bound as a parameter, so it is checked against the guid tables before
  // it is joined into the SQL text.
  if (!diary::IsTableWithGuid(table)) return false;
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  bool exists;
  {
    SqlStatement statement(transaction.db(),
                           DecodeLiteral(kSelectGuidFrom) + table + DecodeLiteral(kWhereGuidIs));
    if (!statement.ok()) return false;
    statement.BindText(1, guid);
    exists = statement.Step() == SQLITE_ROW;
  }
  return transaction.Commit() && exists;
}

std::vector<FileDescriptor> FileDescriptorsFromValueTree(const ValueTree& array) {
  std::vector<FileDescriptor> descriptors;
  if (!array.is_array()) return descriptors;
  // Each element adds one descriptor, invalid ones included, so positions match the array.
  for (const ValueTree& element : array) {
    FileDescriptor descriptor;
    if (element.is_object()) {
      const auto hash = element.find(kHashKey);
      const auto low = element.find(kLowSizeKey);
      const auto high = element.find(kHighSizeKey);
      // A descriptor is valid only when the object has a string hash and numeric lowSize and
      // highSize.
      if (hash != element.end() && hash->is_string() && low != element.end() && low->is_number() &&
          high != element.end() && high->is_number()) {
        descriptor.valid = true;
        descriptor.hash = hash->get<std::string>();
        descriptor.low_size = NumberToInt32(*low);
        descriptor.high_size = NumberToInt32(*high);
      }
    }
    descriptors.push_back(std::move(descriptor));
  }
  return descriptors;
}

// Returns one guid per descriptor, in order. An invalid descriptor or one with no matching row
// gives an empty string. When several rows match, the last row's guid is kept.
std::optional<std::vector<std::string>> SQLGetExistFileGUIDList(
    TaskManagerAbstract& core, const std::u16string& path,
    const std::vector<FileDescriptor>& descriptors) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return std::nullopt;
  std::vector<std::string> guids;
  bool last_compiled = true;
  for (const FileDescriptor& descriptor : descriptors) {
    std::string guid;
    // Reset for every descriptor, so only the compile result of the last descriptor can make the
    // whole call fail.
    last_compiled = true;
    if (descriptor.valid) {
      SqlStatement statement(transaction.db(), DecodeLiteral(kFileByHashAndSize));
      last_compiled = statement.ok();
      statement.BindText(1, descriptor.hash);
      // The stored size is a single 64-bit value built from the two 32-bit halves.
      statement.BindInt64(2, JoinFileSize(descriptor.low_size, descriptor.high_size));
      while (statement.Step() == SQLITE_ROW) guid = ColumnText(statement.get(), 0).value_or("");
    }
    guids.push_back(std::move(guid));
  }
  if (!transaction.Commit() || !last_compiled) return std::nullopt;
  return guids;
}

bool SQLGetNextDate(TaskManagerAbstract& core, const std::u16string& path, std::int32_t year,
                    std::int32_t month, std::int32_t day, const std::string& pattern, bool forward,
                    std::string& date) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  std::optional<std::string> found;
  {
    SqlStatement statement(transaction.db(), forward ? DecodeLiteral(kNextDayForward)
                                                     : DecodeLiteral(kNextDayBackward));
    if (!statement.ok()) return false;
    std::string bound_day = DayText(year, month, day);
    // Forward binds the day with the end-of-day time appended, and backward binds the day alone.
    // Either way, the given day itself is not returned.
    if (forward) bound_day += DecodeLiteral(kEndOfDay);
    statement.BindText(1, bound_day);
    statement.BindText(2, pattern);
    // NULL days are skipped, and the loop stops at the first real day, which is the nearest one in
    // that direction.
    while (statement.StepRetryingBusy() == SQLITE_ROW) {
      if (sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) continue;
      found = ColumnText(statement.get(), 0).value_or("");
      break;
    }
  }
  // `date` is written only on success; otherwise it is left untouched.
  if (!transaction.Commit() || !found) return false;
  date = std::move(*found);
  return true;
}

}  // namespace quorvane
