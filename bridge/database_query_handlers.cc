// The page's own statements and queries, and the fixed questions about a diary.
#include <optional>
#include <string>
#include <vector>

#include "bridge/database_handlers.h"
#include "bridge/database_page_values.h"
#include "core/app_core.h"
#include "core/sql_query.h"
#include "core/sql_write.h"

namespace quorvane {

// Elements that fail the page-array checks are dropped before the call, so a malformed list
// reaches SQLExeStatement as fewer statements rather than failing here; the answer is that call's
// bool.
PageValue AppSQLExeStatement(AppCall& call) {
  return PageValue::Bool(SQLExeStatement(*call.core, call.String(0),
                                         StatementObjectsFromPage(call.Value(1)), call.Bool(2)));
}

PageValue AppSQLGetData(AppCall& call) {
  std::optional<std::vector<std::optional<SqlRow>>> slots =
      SQLGetData(*call.core, call.String(0), TextsFromPage(call.Value(1)));
  // A failed call answers null for the whole result. A statement that found nothing still fills a
  // slot with a default value, which keeps the slots aligned with the texts.
  if (!slots) return PageValue::Null();
  PageValue array = PageValue::NewArray();
  for (const std::optional<SqlRow>& row : *slots) {
    // A statement without rows leaves its slot unset.
    array.Append(row && !row->empty() ? RowToPageValue(*row) : PageValue());
  }
  return array;
}

PageValue AppSQLSelect(AppCall& call) {
  std::optional<std::vector<SqlRow>> rows = SQLSelect(*call.core, call.String(0), call.Utf8(1));
  // Failure gives null; success gives an array with one object per row, which may be empty.
  if (!rows) return PageValue::Null();
  PageValue array = PageValue::NewArray();
  for (const SqlRow& row : *rows) array.Append(RowToPageValue(row));
  return array;
}

PageValue AppSQLSelectFirstAppear(AppCall& call) {
  std::optional<SqlRow> row = SQLSelectFirstAppear(*call.core, call.String(0), call.Utf8(1));
  // A missing row and a row without columns both answer null.
  if (!row || row->empty()) return PageValue::Null();
  return RowToPageValue(*row);
}

PageValue AppSQLGetCount(AppCall& call) {
  return PageValue::Int(SQLGetCount(*call.core, call.String(0), call.Utf8(1)));
}

PageValue AppSQLIsThereCountedData(AppCall& call) {
  return PageValue::Bool(
      SQLIsThereCountedData(*call.core, call.String(0), call.Utf8(1), call.Int(2)));
}

PageValue AppSQLEnumData(AppCall& call) {
  std::vector<std::string> dates;
  // Failure answers a default PageValue rather than the explicit null that AppSQLSelect gives.
  if (!SQLEnumData(*call.core, call.String(0), dates)) return PageValue();
  PageValue array = PageValue::NewArray();
  for (const std::string& date : dates) array.Append(PageValue::StringUtf8(date));
  return array;
}

// The next date comes back through the out-parameter date, and the call's bool decides between
// that date and a default PageValue.
PageValue AppSQLGetNextDate(AppCall& call) {
  std::string date;
  if (!SQLGetNextDate(*call.core, call.String(0), call.Int(1), call.Int(2), call.Int(3),
                      call.Utf8(4), call.Bool(5), date)) {
    return PageValue();
  }
  return PageValue::StringUtf8(date);
}

// The page passes the guid before the table.
PageValue AppSQLIsGUIDExists(AppCall& call) {
  return PageValue::Bool(SQLIsGUIDExists(*call.core, call.String(0), call.Utf8(2), call.Utf8(1)));
}

}  // namespace quorvane
