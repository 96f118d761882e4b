/*
 * Loads one day's log rows and shapes them into the page's entry objects. ReadRows opens a
 * transaction on the diary, selects the rows whose date falls on the requested day, and copies the
 * known columns as texts into LogRow values. Run then builds an entry from each row with
 * EntryObjectFromLogRow, after the transaction is over, stores the list, and maps the reading
 * outcome to a status. FillResult hands the page the day together with either the list or the
 * third request text. Cancellation is polled before the work, before the first step and after each
 * row; a cancelled run keeps no list and leaves the status as it was.
 */
#include "core/load_log_task.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "common/stored_literal.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/sql_values.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {

namespace {

// DATE() reduces each stored timestamp to its day, and that day is compared with the one bound
// parameter; SELECT * returns every column, and the columns are matched by name when each row is
// read.
constexpr StoredLiteral kSelectDay("SELECT * FROM logs WHERE DATE(date)=?;");

// Columns read from a row; the others (user, image_count, attach_count and
// any the page added) are passed over.
constexpr std::pair<std::string_view, std::string LogRow::*> kRowColumns[] = {
    {"guid", &LogRow::guid},     {"date", &LogRow::date},   {"modified", &LogRow::modified},
    {"import", &LogRow::import}, {"html", &LogRow::html},   {"text", &LogRow::text},
    {"color", &LogRow::color},   {"svg", &LogRow::svg},     {"image", &LogRow::image},
    {"attach", &LogRow::attach}, {"property", &LogRow::property},
};

// Keys of the entry object.
constexpr StoredLiteral kDateKey("date");
constexpr StoredLiteral kModifiedKey("modified");
constexpr StoredLiteral kGuidKey("guid");
constexpr StoredLiteral kColorKey("color");
constexpr StoredLiteral kImportKey("import");
constexpr StoredLiteral kTextKey("text");
constexpr StoredLiteral kPlainTextKey("_plainText");
constexpr StoredLiteral kCategoryKey("category");
constexpr StoredLiteral kSvgKey("svg");
constexpr StoredLiteral kPropertyKey("property");
constexpr StoredLiteral kImagesKey("images");
constexpr StoredLiteral kAttachKey("attach");
constexpr StoredLiteral kNameKey("name");
constexpr StoredLiteral kNumbersKey("numbers");
constexpr StoredLiteral kExpressionKey("expression");
constexpr StoredLiteral kValueKey("value");
// "filename" is the key read from stored file lists; "file" is the key written into the page's
// objects.
constexpr StoredLiteral kFilenameKey("filename");
constexpr StoredLiteral kFileKey("file");

// Thrown from the parse callback to abort an over-deep parse; the catch-all below turns it into an
// empty result.
struct TooDeep {};

// RFC 8259 JSON of any kind at the top; nothing when it does not parse or
// nests deeper than the value-tree limit.
std::optional<ValueTree> ParseColumnJson(const std::string& text) {
  try {
    // The callback runs for each parse event with the current depth, and returning true keeps
    // every value; only the depth check can stop the parse.
    return ValueTree::parse(text, [](int depth, ValueTree::parse_event_t, ValueTree&) {
      if (depth > kValueTreeMaxDepth) throw TooDeep();
      return true;
    });
  } catch (...) {
    return std::nullopt;
  }
}

// A stored scalar as the page's value kinds carry it: booleans, 32-bit
// integers, doubles and texts; a larger integer becomes a double and
// anything else null.
ValueTree ScalarValue(const ValueTree& value) {
  if (value.is_boolean() || value.is_string()) return value;
  // Int32Value yields a value only for integers that fit in 32 bits; 3000000000 does not, so it
  // falls to the next line and becomes 3000000000.0.
  if (const std::optional<std::int32_t> integer = Int32Value(value)) return *integer;
  if (value.is_number()) return value.get<double>();
  // Arrays, objects and null all become null; a "value" of [1] ends up as null.
  return nullptr;
}

// Keeps only objects that have a text "name". From each it copies "numbers" (when an array, each
// item passed through ScalarValue), "expression" (only when a text) and "value" (whenever present,
// passed through ScalarValue), and drops every other key. For example,
// {"name":"nothing","expression":5} becomes {"name":"nothing"}.
ValueTree PropertyList(const ValueTree& array) {
  // The keys are decoded once per call, not once per element.
  const std::string name_key = DecodeLiteral(kNameKey);
  const std::string numbers_key = DecodeLiteral(kNumbersKey);
  const std::string expression_key = DecodeLiteral(kExpressionKey);
  const std::string value_key = DecodeLiteral(kValueKey);
  ValueTree list = ValueTree::array();
  for (const ValueTree& element : array) {
    if (!element.is_object()) continue;
    const auto name = element.find(name_key);
    if (name == element.end() || !name->is_string()) continue;
    ValueTree property = ValueTree::object();
    property[name_key] = *name;
    if (const auto numbers = element.find(numbers_key);
        numbers != element.end() && numbers->is_array()) {
      ValueTree items = ValueTree::array();
      for (const ValueTree& number : *numbers) items.push_back(ScalarValue(number));
      property[numbers_key] = std::move(items);
    }
    if (const auto expression = element.find(expression_key);
        expression != element.end() && expression->is_string()) {
      property[expression_key] = *expression;
    }
    if (const auto value = element.find(value_key); value != element.end()) {
      property[value_key] = ScalarValue(*value);
    }
    list.push_back(std::move(property));
  }
  return list;
}

// Keeps only objects whose "filename" and "guid" are both texts and renames "filename" to "file";
// {"filename":"b.png"} with no guid is dropped, and so is any extra key.
ValueTree FileList(const ValueTree& array) {
  const std::string filename_key = DecodeLiteral(kFilenameKey);
  const std::string guid_key = DecodeLiteral(kGuidKey);
  const std::string file_key = DecodeLiteral(kFileKey);
  ValueTree list = ValueTree::array();
  for (const ValueTree& element : array) {
    if (!element.is_object()) continue;
    const auto filename = element.find(filename_key);
    const auto guid = element.find(guid_key);
    if (filename == element.end() || guid == element.end() || !filename->is_string() ||
        !guid->is_string()) {
      continue;
    }
    ValueTree file = ValueTree::object();
    file[file_key] = *filename;
    file[guid_key] = *guid;
    list.push_back(std::move(file));
  }
  return list;
}

// Sets `key` to the list made from the column's JSON array, if it holds one.
template <typename MakeList>
void SetListFromColumn(ValueTree& entry, std::string key, const std::string& column,
                       MakeList make_list) {
  // An empty column, text that does not parse, or parsed JSON that is not an array (such as "7" or
  // {"a":1}) all leave the key out.
  if (column.empty()) return;
  std::optional<ValueTree> parsed = ParseColumnJson(column);
  if (parsed && parsed->is_array()) entry[std::move(key)] = make_list(*parsed);
}

}  // namespace

// "date", "modified", "guid" and "color" are always set, even when empty, and "category" is always
// an empty list.
ValueTree EntryObjectFromLogRow(const LogRow& row) {
  ValueTree entry = ValueTree::object();
  entry[DecodeLiteral(kDateKey)] = row.date;
  entry[DecodeLiteral(kModifiedKey)] = row.modified;
  entry[DecodeLiteral(kGuidKey)] = row.guid;
  entry[DecodeLiteral(kColorKey)] = row.color;
  // "import" accepts JSON of any kind, so "7" becomes the number 7; text that does not parse
  // leaves the key out.
  if (!row.import.empty()) {
    if (std::optional<ValueTree> import = ParseColumnJson(row.import)) {
      entry[DecodeLiteral(kImportKey)] = std::move(*import);
    }
  }
  if (!row.html.empty()) entry[DecodeLiteral(kTextKey)] = row.html;
  if (!row.text.empty()) entry[DecodeLiteral(kPlainTextKey)] = row.text;
  entry[DecodeLiteral(kCategoryKey)] = ValueTree::array();
  if (!row.svg.empty()) entry[DecodeLiteral(kSvgKey)] = row.svg;
  SetListFromColumn(entry, DecodeLiteral(kPropertyKey), row.property, PropertyList);
  SetListFromColumn(entry, DecodeLiteral(kImagesKey), row.image, FileList);
  SetListFromColumn(entry, DecodeLiteral(kAttachKey), row.attach, FileList);
  return entry;
}

// The second text, load_as and tag are moved into the base class's request fields; the load tests
// read the last two back as loadAs and tag.
LoadLogTask::LoadLogTask(LoadLogRequest request)
    : DatabaseTask(kTaskTypeLoadLog, std::move(request.path)),
      year_(request.year),
      month_(request.month),
      day_(request.day) {
  second_text_ = std::move(request.second_text);
  request_first_ = std::move(request.load_as);
  request_second_ = std::move(request.tag);
}

TaskKey LoadLogTask::Key() const {
  return {.text = path_, .year = year_, .month = month_, .day = day_};
}

int LoadLogTask::ReadRows(TaskManagerAbstract* core, std::vector<LogRow>* rows, bool* cancelled) {
  // The transaction finds the diary by its path; when that diary is not open, SQLITE_NOTFOUND lets
  // Run report status 2 rather than 110.
  SqlTransaction transaction(*core, path_);
  if (!transaction.is_open()) return SQLITE_NOTFOUND;
  if (!transaction.Begin()) return SQLITE_ERROR;
  int code;
  {
    SqlStatement select(transaction.db(), DecodeLiteral(kSelectDay));
    // A compile failure, such as a missing logs table, is returned as is, and Run maps it to 110.
    if (const int compiled = select.compile_result(); compiled != SQLITE_OK) {
      return compiled;
    }
    if (!select.BindText(1, DayText(year_, month_, day_))) return SQLITE_ERROR;
    // Checked after binding and before the first step; a cancel here returns SQLITE_OK with
    // `cancelled` set, and Run discards everything.
    if (core->IsCancelRequested(this)) {
      *cancelled = true;
      return SQLITE_OK;
    }
    sqlite3_stmt* statement = select.get();
    while ((code = select.StepRetryingBusy()) == SQLITE_ROW) {
      LogRow row;
      // Each column's name is looked up in kRowColumns, so the order of columns under SELECT *
      // does not matter, and unknown columns such as user are skipped.
      const int columns = sqlite3_column_count(statement);
      for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        if (name == nullptr) continue;
        for (const auto& [column, field] : kRowColumns) {
          if (column != name) continue;
          // When ColumnText yields nothing, as for a NULL column, the field stays empty.
          if (const auto text = ColumnText(statement, i)) (row.*field).assign(*text);
        }
      }
      rows->push_back(std::move(row));
      if (core->IsCancelRequested(this)) {
        *cancelled = true;
        return SQLITE_OK;
      }
    }
  }
  // The loop ends on the first code other than SQLITE_ROW, so anything other than SQLITE_DONE is a
  // failed step, and the rows read so far are not used.
  if (code != SQLITE_DONE) return code;
  return transaction.Commit() ? SQLITE_OK : SQLITE_ERROR;
}

void LoadLogTask::Run(TaskManagerAbstract* core) {
  // Polled before the transaction is opened; a cancelled run sets no status.
  if (core->IsCancelRequested(this)) return;
  std::vector<LogRow> rows;
  bool cancelled = false;
  const int code = ReadRows(core, &rows, &cancelled);
  if (cancelled) return;
  if (code == SQLITE_NOTFOUND) {
    set_status(kErrorFileNotFound);
    return;
  }
  if (code != SQLITE_OK) {
    set_status(kErrorOpenFailed);
    return;
  }
  // A day with no rows is reported with the same status 2 as a diary that is not open.
  if (rows.empty()) {
    set_status(kErrorFileNotFound);
    return;
  }
  // The entries are built only after ReadRows has returned, so the transaction is no longer held;
  // a throw here yields 110 and leaves list_ready_ false.
  try {
    auto list = std::make_shared<ValueTree>(ValueTree::array());
    for (const LogRow& row : rows) list->push_back(EntryObjectFromLogRow(row));
    result_value_ = std::move(list);
    // Set only after the list is stored, so FillResult never reports a partly built list.
    list_ready_ = true;
    set_status(kErrorSuccess);
  } catch (const std::exception&) {
    set_status(kErrorOpenFailed);
  }
}

bool LoadLogTask::FillResult(TaskResult& result) {
  DatabaseTask::FillResult(result);
  result.year = year_;
  result.month = month_;
  result.day = day_;
  // hasJson stays false after any failure or cancellation, and the third request text is sent
  // instead; the whole result goes out in one pop, so FillResult always returns true.
  result.hasJson = list_ready_;
  if (list_ready_) {
    result.json = result_value_;
  } else {
    result.text = request_third_;
  }
  return true;
}

}  // namespace quorvane
