#include "core/sql_write.h"

#include <sqlite3.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"

namespace quorvane {

namespace {

const char kStatementKey[] = "statement";
const char kDataKey[] = "data";
constexpr StoredLiteral kUpdateUser("UPDATE logs SET user = ? WHERE user != ?");
constexpr StoredLiteral kUpdateSettings("UPDATE settings SET settings_json = ?");

SqlBindValue BindValueFromValueTree(const ValueTree& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) {
    // number_integer covers both signed and unsigned storage.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return static_cast<std::int32_t>(u);
      }
      return static_cast<double>(u);
    }
    const auto i = value.get<std::int64_t>();
    if (i >= std::numeric_limits<std::int32_t>::min() &&
        i <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(i);
    }
    return static_cast<double>(i);
  }
  if (value.is_number_float()) return value.get<double>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return nullptr;
  return SqlUnbound{};
}

const std::string* MemberString(const ValueTree& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end()) return nullptr;
  return member->get_ptr<const std::string*>();
}

void Bind(SqlStatement& statement, int index, const SqlBindValue& value) {
  // A value without a parameter of its number is ignored, as SQLite reports it.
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

bool RunStatement(sqlite3* db, const SqlStatementObject& object) {
  if (object.data.empty()) return ExecSql(db, object.statement);
  SqlStatement statement(db, object.statement);
  if (!statement.ok()) return false;
  for (std::size_t j = 0; j < object.data.size(); ++j) {
    Bind(statement, static_cast<int>(j + 1), object.data[j]);
  }
  // A statement that yields rows runs up to its first row only.
  return IsStepSuccess(statement.StepRetryingBusy());
}

}  // namespace

std::vector<SqlStatementObject> StatementObjectsFromValueTree(const ValueTree& array) {
  std::vector<SqlStatementObject> statements;
  if (!array.is_array()) return statements;
  for (const ValueTree& element : array) {
    if (!element.is_object()) continue;
    const auto* statement = MemberString(element, kStatementKey);
    if (statement == nullptr) continue;
    SqlStatementObject object;
    object.statement = *statement;
    const auto data = element.find(kDataKey);
    if (data != element.end() && data->is_array()) {
      for (const ValueTree& value : *data) object.data.push_back(BindValueFromValueTree(value));
    }
    statements.push_back(std::move(object));
  }
  return statements;
}

bool SQLExeStatement(TaskManagerAbstract& core, const std::u16string& path,
                     const std::vector<SqlStatementObject>& statements, bool rollback_on_failure) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  for (const SqlStatementObject& object : statements) {
    if (RunStatement(transaction.db(), object)) continue;
    if (rollback_on_failure) {
      transaction.Rollback();
    } else {
      transaction.Commit();
    }
    return false;
  }
  return transaction.Commit();
}

bool SQLRenameUserName(TaskManagerAbstract& core, const std::u16string& path,
                       const std::string& name) {
  SqlTransaction transaction(core, path);
  if (!transaction.Begin()) return false;
  {
    SqlStatement statement(transaction.db(), DecodeLiteral(kUpdateUser));
    if (!statement.ok()) return false;  // the transaction rolls back
    statement.BindText(1, name);
    statement.BindText(2, name);
    if (!IsStepSuccess(statement.StepRetryingBusy())) return false;
  }
  return transaction.Commit();
}

WinError SQLSaveState(TaskManagerAbstract& core, const std::u16string& path,
                      const std::string& settings_json) {
  SqlTransaction transaction(core, path);
  if (!transaction.is_open()) return kErrorFileNotFound;
  if (!transaction.Begin()) return kErrorWriteFault;
  {
    SqlStatement statement(transaction.db(), DecodeLiteral(kUpdateSettings));
    if (!statement.ok()) return kErrorWriteFault;
    statement.BindText(1, settings_json);
    if (!IsStepSuccess(statement.StepRetryingBusy())) return kErrorWriteFault;
  }
  return transaction.Commit() ? kErrorSuccess : kErrorWriteFault;
}

}  // namespace quorvane
