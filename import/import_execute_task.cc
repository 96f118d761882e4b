/*
 * Runs one import as a task. Run writes the opening and closing lines and calls Import. Import
 * reads the stored contents, creates the temporary database and opens its one transaction. It
 * imports the entries, writes the new contents, and commits. Only then does it close the
 * connection and merge the file into the diary. Every early way out rolls the transaction back and
 * leaves the status that explains it, and the ImportDatabase owner deletes the file whichever way
 * Import ends.
 */
#include "import/import_execute_task.h"

#include <exception>
#include <utility>

#include "common/case_fold.h"
#include "common/guid.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"
#include "import/import_database.h"
#include "import/import_merge.h"
#include "import/picked_files.h"
#include "import/text_diary_import.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kJournalMode("PRAGMA journal_mode=DELETE;");
constexpr StoredLiteral kSynchronousOff("PRAGMA synchronous=OFF;");
constexpr StoredLiteral kCreateImportLogs(
    "CREATE TABLE import_logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, "
    "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, attach TEXT, "
    "attach_count INTEGER, property JSON);");
constexpr StoredLiteral kCreateImportFiles(
    "CREATE TABLE import_files(guid TEXT, type TEXT, size INTEGER, hash TEXT, referred INTEGER, "
    "blob BLOB);");
constexpr StoredLiteral kBegin("BEGIN IMMEDIATE;");
constexpr StoredLiteral kCommit("COMMIT;");
constexpr StoredLiteral kRollback("ROLLBACK;");

// Turns a ";"-separated list such as u"png;jpg" into UTF-8 items in the same order.
std::vector<std::string> SplitExtensions(const std::u16string& list) {
  std::vector<std::string> extensions;
  for (const std::u16string& extension : SplitW(list, u";")) {
    extensions.push_back(WideToUtf8(extension));
  }
  return extensions;
}

// The temporary database's tables inside its one transaction; false when
// any of them could not be made.
bool PrepareImportDatabase(sqlite3* db) {
  ExecSql(db, DecodeLiteral(kJournalMode));
  ExecSql(db, DecodeLiteral(kSynchronousOff));
  // BEGIN comes last, so on success the caller owns an open transaction that it must commit or
  // roll back.
  return ExecSql(db, DecodeLiteral(kCreateImportLogs)) &&
         ExecSql(db, DecodeLiteral(kCreateImportFiles)) && ExecSql(db, DecodeLiteral(kBegin));
}

}  // namespace

ImportExecuteTask::ImportExecuteTask(const ImportExecuteRequest& request)
    : Task(kTaskTypeImportExecute),
      database_path_(request.path),
      source_paths_(request.source_paths),
      import_kind_(request.kind) {
  // The owner pair is the user name and the import value, both converted to UTF-8.
  choices_.owner = {WideToUtf8(request.user_name), WideToUtf8(request.import_value)};
  choices_.diary_extensions = SplitExtensions(request.diary_extensions);
  choices_.image_extensions = SplitExtensions(request.image_extensions);
  // The optional request fields are copied only when present, so absent ones keep the defaults of
  // choices_ and appearance_.
  if (request.dominant_result) choices_.dominant = *request.dominant_result;
  if (request.text_appears) appearance_ = *request.text_appears;
  choices_.fallback_year = request.year;
  choices_.fallback_month = request.month;
  choices_.fallback_day = request.day;
  choices_.swap_month_day = request.month_day_order;
  choices_.keyword_color_path = WideToUtf8(request.keyword_color_path);
  set_priority(request.priority);
}

void ImportExecuteTask::Cancel() {
  // The flag is set before the base Cancel, for the JSON reader to see at its next step.
  stop_requested_.store(true, std::memory_order_relaxed);
  Task::Cancel();
}

bool ImportExecuteTask::FillResult(TaskResult& result) {
  result.text = output_.TakeAll();
  return true;
}

void ImportExecuteTask::Output(TaskManagerAbstract& core, std::u16string line) {
  output_.Append(core, std::move(line));
}

void ImportExecuteTask::Run(TaskManagerAbstract* core) {
  // Nothing may escape to the worker; whatever was thrown, nothing merged.
  try {
    // Import runs inside the try, so an exception it throws becomes a status and never reaches the
    // worker.
    Output(*core, u"========== ${Importing} ==========\n\n");
    Import(*core);
  } catch (const std::exception&) {
    set_status(kErrorWriteFault);
  } catch (...) {
    set_status(kErrorWriteFault);
  }
  // The closing lines have a try of their own, so they still follow the opening line after Import
  // threw, e.g. "  ${Succeed}: 2 /   ${Fail}: 0".
  try {
    Output(*core, u"========== ${Complete} ==========\n");
    Output(*core, u"  ${Succeed}: " + Utf8ToWide(std::to_string(counts_.succeeded)) + u" / ");
    Output(*core, u"  ${Fail}: " + Utf8ToWide(std::to_string(counts_.failed)));
  } catch (...) {
    set_status(kErrorWriteFault);
  }
}

void ImportExecuteTask::Import(TaskManagerAbstract& core) {
  // Asks the core, not stop_requested_, so a cancel made through the task manager is seen here.
  const std::function<bool()> stop = [this, &core] { return core.IsCancelRequested(this); };
  const std::vector<std::string> files = CollectPickedFiles(source_paths_);
  std::optional<std::vector<ImportAttachment>> existing =
      ReadExistingFiles(core, database_path_, stop);
  // A diary that is not open still has its files read into the temporary database, with no stored
  // contents to match. The merge then reports it again.
  if (!existing) set_status(kErrorFileNotFound);
  ImportContents contents(existing.value_or(std::vector<ImportAttachment>()));

  const std::unique_ptr<ImportDatabase> database = ImportDatabase::Create(
      MakeImportDatabaseName(WideToUtf8(NewGuidString()), choices_.fallback_year,
                             choices_.fallback_month, choices_.fallback_day));
  if (!database || !PrepareImportDatabase(database->db())) {
    // The write-fault status is set only when the diary was open, so the not-found status from
    // above is not replaced.
    if (existing) set_status(kErrorWriteFault);
    return;
  }
  // From here on the destructor of `database` removes the file on every way out.
  try {
    if (!ImportFiles(database->db(), files, contents, core)) {
      ExecSql(database->db(), DecodeLiteral(kRollback));
      set_status(kErrorWriteFault);
      return;
    }
  } catch (...) {
    ExecSql(database->db(), DecodeLiteral(kRollback));
    throw;
  }
  const OutputLineSink output = [&](std::u16string line) { Output(core, std::move(line)); };
  if (!stop() && !WriteImportAttachments(database->db(), contents.files(), output, stop)) {
    ExecSql(database->db(), DecodeLiteral(kRollback));
    set_status(kErrorWriteFault);
    return;
  }
  // A stop is asked again after the copy, because WriteImportAttachments returns true when
  // stopped. The status is left unchanged, since a cancel is not a failure.
  if (stop()) {
    ExecSql(database->db(), DecodeLiteral(kRollback));
    return;
  }
  if (!ExecSql(database->db(), DecodeLiteral(kCommit))) {
    ExecSql(database->db(), DecodeLiteral(kRollback));
    set_status(kErrorWriteFault);
    return;
  }
  // The connection is closed after the commit, keeping the file for the merge to attach.
  database->Close();
  switch (MergeImportDatabase(core, database_path_, database->path(), contents.files(), stop)) {
    case MergeOutcome::kNotOpen:
      set_status(kErrorFileNotFound);
      break;
    case MergeOutcome::kFailed:
      set_status(kErrorWriteFault);
      break;
    case MergeOutcome::kMerged:
    // A cancelled merge sets no status.
    case MergeOutcome::kCancelled:
      break;
  }
}

bool ImportExecuteTask::ImportFiles(sqlite3* db, const std::vector<std::string>& files,
                                    ImportContents& contents, TaskManagerAbstract& core) {
  const OutputLineSink output = [this, &core](std::u16string line) {
    Output(core, std::move(line));
  };
  const std::function<bool()> stop = [this, &core] { return core.IsCancelRequested(this); };
  // The kind is compared case-insensitively, so "JSON" chooses the JSON reader; any other kind
  // goes to the text reader.
  if (EqualsIgnoreCaseW(import_kind_, u"json")) {
    // The JSON reader's result is not used here, so this path always reports success.
    JsonDiaryImport(choices_, db, files, contents, counts_, output, stop, &stop_requested_).Run();
    return true;
  }
  return TextDiaryImport(choices_, appearance_, db, files, contents, counts_, output, stop).Run();
}

}  // namespace quorvane
