/*
 * Removes every entry of one import from a diary and lowers the reference counts of the files
 * those entries showed, purging files left with no references. Delete first reads the import's
 * entries in date order. For each entry it counts file guids from the image and attach JSON lists
 * and from the embedded-file attributes of div tags in the html. It then deletes the entries,
 * subtracts each guid's count from files.referred, and deletes rows at or below zero. All writes
 * run in one SqlTransaction that is rolled back on any failure or cancel, and progress goes to
 * output_text_ through SetLine under the task lock.
 */
#include "import/delete_import_task.h"

#include <sqlite3.h>

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "common/entry_html.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/diary_schema.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

// Entries are read oldest first, which sets the order of the progress lines.
constexpr StoredLiteral kSelectEntries(
    "SELECT guid, date FROM logs WHERE import = ? ORDER BY date ASC;");
constexpr StoredLiteral kSelectReferences("SELECT image, attach, html FROM logs WHERE guid = ?;");
constexpr StoredLiteral kDeleteEntry("DELETE FROM logs WHERE guid = ?;");
constexpr StoredLiteral kLowerCount("UPDATE files SET referred = referred - ? WHERE guid = ?;");
// This removes every file row at or below zero, including rows this import never touched.
constexpr StoredLiteral kDeleteUnreferenced("DELETE FROM files WHERE referred <= 0;");

using GuidCounts = std::unordered_map<std::string, std::int64_t>;

// Collects the "guid" strings of the objects directly inside a top-level
// array. The parser keeps its own stack, so deep nesting costs no recursion.
class FileListGuids : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool string(string_t& value) override {
    // Only a string that directly follows a "guid" key of an element object is kept. Every value
    // clears key_is_guid_, so the flag applies to one value only.
    if (InElementObject() && key_is_guid_) guid_ = value;
    key_is_guid_ = false;
    return true;
  }
  bool start_object(std::size_t) override {
    // Each element object of the top-level array starts with no guid.
    if (depth_ == 1 && is_array_) guid_.reset();
    ++depth_;
    key_is_guid_ = false;
    return true;
  }
  bool end_object() override {
    // An element object adds its guid only when its last "guid" member was a string, so
    // [{"guid":"A","guid":3}] counts nothing.
    if (InElementObject() && guid_) guids_.push_back(std::move(*guid_));
    --depth_;
    key_is_guid_ = false;
    return true;
  }
  bool start_array(std::size_t) override {
    // Only an array at depth 0 marks the document as a list. A top-level object leaves is_array_
    // false, so nothing counts.
    if (depth_ == 0) is_array_ = true;
    ++depth_;
    key_is_guid_ = false;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& key) override {
    key_is_guid_ = InElementObject() && key == "guid";
    return true;
  }
  // Returning false stops the parse. sax_parse then reports failure and no guids are counted.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool is_array() const { return is_array_; }
  std::vector<std::string>& guids() { return guids_; }

 private:
  // Depth 2 is inside an object that is a direct element of the top-level array. Deeper objects,
  // such as the inner one in {"x":{"guid":"A"}}, do not count.
  bool InElementObject() const { return is_array_ && depth_ == 2; }
  // A later member named "guid" replaces an earlier one, as a parsed object
  // keeps only the last.
  bool Value() {
    if (InElementObject() && key_is_guid_) guid_.reset();
    key_is_guid_ = false;
    return true;
  }

  int depth_ = 0;
  bool is_array_ = false;
  bool key_is_guid_ = false;
  std::optional<std::string> guid_;
  std::vector<std::string> guids_;
};

std::u16string Decimal(std::size_t value) { return Utf8ToWide(std::to_string(value)); }

std::u16string Progress(std::size_t done, std::size_t total) {
  return u"[" + Decimal(done) + u" / " + Decimal(total) + u"]";
}

// (guid, date) of one entry of the import.
struct ImportedEntry {
  std::string guid;
  std::string date;
};

}  // namespace

void CountGuidsOfFileList(std::string_view json, GuidCounts& counts) {
  if (json.empty()) return;
  FileListGuids handler;
  // Guids are collected first and added only once the whole text has parsed, so a cut-off list
  // such as [{"guid":"A"} adds nothing.
  if (!nlohmann::json::sax_parse(json, &handler) || !handler.is_array()) return;
  for (std::string& guid : handler.guids()) ++counts[std::move(guid)];
}

DeleteImportTask::DeleteImportTask(const DeleteImportRequest& request)
    : Task(kTaskTypeDeleteImport),
      database_path_(request.path),
      import_key_(WideToUtf8(request.import_value)) {
  set_priority(request.priority);
}

void DeleteImportTask::SetLine(TaskManagerAbstract& core, std::u16string line) {
  TaskLock lock(core);
  output_text_ = std::move(line);
}

void DeleteImportTask::Run(TaskManagerAbstract* core) {
  // Nothing may escape to the worker; the transaction is rolled back by
  // SqlTransaction on the way out.
  try {
    Delete(*core);
  } catch (...) {
    set_status(kErrorOpenFailed);
  }
}

void DeleteImportTask::Delete(TaskManagerAbstract& core) {
  // Cancel is polled throughout. finish rolls back whenever it reports true, so a cancel at any
  // stage leaves the diary as it was.
  const std::function<bool()> stop = [this, &core] { return core.IsCancelRequested(this); };
  SqlTransaction transaction(core, database_path_);
  sqlite3* db = transaction.db();
  // A null db means the transaction could not reach the diary. The run returns before setting any
  // progress line.
  if (db == nullptr) {
    set_status(kErrorFileNotFound);
    return;
  }
  // Every failure below ends the run with the diary unchanged: a skipped
  // entry or count would let a file that a remaining entry shows be purged.
  bool failed = false;
  // Every path after a successful Begin ends here with ${Complete}. A cancel rolls back without
  // setting an error status.
  auto finish = [&] {
    if (failed || stop()) {
      transaction.Rollback();
      if (failed) set_status(kErrorOpenFailed);
    } else if (!transaction.Commit()) {
      set_status(kErrorOpenFailed);
    }
    SetLine(core, u"${Complete}");
  };

  SetLine(core, u"${Begin}");
  std::vector<ImportedEntry> entries;
  {
    SqlStatement select(db, DecodeLiteral(kSelectEntries));
    select.BindText(1, import_key_);
    int code = SQLITE_ROW;
    // code starts as SQLITE_ROW, so a cancel before the first step is not a failure. Only an error
    // code marks the read as failed.
    while (!stop() && (code = select.StepRetryingBusy()) == SQLITE_ROW) {
      const std::optional<std::string_view> guid = ColumnText(select.get(), 0);
      const std::optional<std::string_view> date = ColumnText(select.get(), 1);
      if (guid && date) entries.push_back({std::string(*guid), std::string(*date)});
    }
    failed = code != SQLITE_ROW && code != SQLITE_DONE;
  }

  SetLine(core, u"${StartEnumFiles}");
  GuidCounts counts;
  if (!failed) {
    SqlStatement select(db, DecodeLiteral(kSelectReferences));
    // A statement that failed to prepare fails the run before any entry is read.
    failed = !select.ok();
    std::size_t analysed = 0;
    for (const ImportedEntry& entry : entries) {
      if (failed || stop()) break;
      // One statement serves every entry: it is reset, then the next guid is bound.
      sqlite3_reset(select.get());
      select.BindText(1, entry.guid);
      int code = SQLITE_DONE;
      while (!stop() && (code = select.StepRetryingBusy()) == SQLITE_ROW) {
        CountGuidsOfFileList(ColumnText(select.get(), 0).value_or(""), counts);
        CountGuidsOfFileList(ColumnText(select.get(), 1).value_or(""), counts);
        const std::string_view html = ColumnText(select.get(), 2).value_or("");
        if (!html.empty()) {
          for (AttributePair& pair : ExtractTagAttributePairs(
                   html, "div", "data-filename", diary::kEmbedFileGuidAttribute, stop)) {
            // Each embedded-file div counts once per occurrence, as list elements do, so the count
            // equals the references the entry made.
            ++counts[std::move(pair.second)];
          }
        }
        // Progress counts rows analysed against the entry total, for example [2 / 3] for the
        // second.
        SetLine(core, u"${AnalyzeArticle}: <" + Utf8ToWide(entry.date) + u"> " +
                          Progress(++analysed, entries.size()));
      }
      if (!stop() && code != SQLITE_DONE) failed = true;
    }
  }

  SetLine(core, u"${StartDeleteFiles}");
  // Begin comes only after the reads. If it fails the run returns without finish, so no
  // ${Complete} line is set.
  if (!transaction.Begin()) {
    set_status(kErrorOpenFailed);
    return;
  }
  // A failure during the reads still ends through finish, which rolls back and sets the error
  // status.
  if (failed) return finish();

  std::size_t deleted = 0;
  for (const ImportedEntry& entry : entries) {
    if (stop()) break;
    SqlStatement remove(db, DecodeLiteral(kDeleteEntry));
    remove.BindText(1, entry.guid);
    // A failed delete ends the run at once through finish, so no count is lowered.
    if (remove.StepRetryingBusy() != SQLITE_DONE) {
      failed = true;
      return finish();
    }
    SetLine(core, u"${DeleteArticle}: <" + Utf8ToWide(entry.date) + u"> " +
                      Progress(++deleted, entries.size()));
  }

  std::size_t updated = 0;
  for (const auto& [guid, count] : counts) {
    if (stop()) break;
    SqlStatement update(db, DecodeLiteral(kLowerCount));
    // referred is lowered by the full count: a file shown by two entries of the import drops by 2.
    update.BindInt64(1, count);
    update.BindText(2, guid);
    if (update.StepRetryingBusy() != SQLITE_DONE) {
      failed = true;
      break;
    }
    SetLine(core, u"${DeleteFile}: " + Progress(++updated, counts.size()));
  }

  SetLine(core, u"${Finishing}");
  // The purge runs only after every count was lowered with no failure and no cancel.
  if (!failed && !stop()) {
    SqlStatement cleanup(db, DecodeLiteral(kDeleteUnreferenced));
    failed = cleanup.StepRetryingBusy() != SQLITE_DONE;
  }
  finish();
}

}  // namespace quorvane
