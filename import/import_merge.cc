/*
 * Copies a finished import database into the diary. Under the core's database lock it attaches the
 * import file as import_db and opens one immediate transaction. Inside it, import_logs rows go
 * into logs and import_files rows into files, then the referred counts of contents the diary
 * already held are raised. Any failed step or a stop request rolls all of it back; only a clean
 * COMMIT yields kMerged. The Attachment is created before BEGIN, so its DETACH runs after the
 * transaction has ended and before the lock is released.
 */
#include "import/import_merge.h"

#include <sqlite3.h>

#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kAttach("ATTACH DATABASE ? AS import_db;");
constexpr StoredLiteral kDetach("DETACH DATABASE import_db;");
constexpr StoredLiteral kBegin("BEGIN IMMEDIATE;");
constexpr StoredLiteral kCommit("COMMIT;");
constexpr StoredLiteral kRollback("ROLLBACK;");
constexpr StoredLiteral kCopyLogs(
    "INSERT INTO logs(date, modified, guid, user, import, color, html, text, svg, image, "
    "image_count, attach, attach_count, property) SELECT date, modified, guid, user, import, "
    "color, html, text, svg, image, image_count, attach, attach_count, property FROM "
    "import_db.import_logs;");
constexpr StoredLiteral kCopyFiles(
    "INSERT INTO files(guid, type, size, hash, referred, blob) SELECT guid, type, size, hash, "
    "referred, blob FROM import_db.import_files;");
constexpr StoredLiteral kRaiseCount("UPDATE files SET referred = referred + ? WHERE guid = ?;");

template <typename Literal>
bool Run(sqlite3* db, const Literal& sql) {
  // Each call prepares, steps once and drops the statement. Success means the step reached
  // SQLITE_DONE, so this suits only statements that return no rows.
  SqlStatement statement(db, DecodeLiteral(sql));
  return statement.StepRetryingBusy() == SQLITE_DONE;
}

// Detaches on every way out; the attachment must not outlive the merge on a
// connection the page keeps using.
class Attachment {
 public:
  Attachment(sqlite3* db, const std::string& path) : db_(db) {
    SqlStatement attach(db, DecodeLiteral(kAttach));
    attach.BindText(1, path);
    // A failed ATTACH leaves attached_ false, so the destructor does not detach a database that
    // was never attached.
    attached_ = attach.StepRetryingBusy() == SQLITE_DONE;
  }
  ~Attachment() {
    if (attached_) Run(db_, kDetach);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  bool attached() const { return attached_; }

 private:
  sqlite3* db_;
  bool attached_ = false;
};

// Raises the count of every stored content the import refers to. A content
// that went meanwhile (no row changed) fails the merge: its references would
// name nothing.
bool RaiseStoredCounts(sqlite3* db, const std::vector<AttachmentFile>& files,
                       const std::function<bool()>& stop) {
  for (const AttachmentFile& file : files) {
    // A stop returns true so the caller can tell a cancel from a failure; the caller's own stop
    // check then rolls back.
    if (stop()) return true;
    // Only contents marked existsInDb are updated here; the referred values of the other rows
    // arrive with the import_files copy.
    if (!file.existsInDb) continue;
    SqlStatement update(db, DecodeLiteral(kRaiseCount));
    update.BindInt64(1, file.referred);
    update.BindText(2, file.guid);
    // A file with referred 3 adds 3 to the diary row with its guid. Zero changed rows means no row
    // has that guid.
    if (update.StepRetryingBusy() != SQLITE_DONE || sqlite3_changes(db) == 0) return false;
  }
  return true;
}

}  // namespace

MergeOutcome MergeImportDatabase(TaskManagerAbstract& core, const std::u16string& database_path,
                                 const std::string& import_path,
                                 const std::vector<AttachmentFile>& files,
                                 const std::function<bool()>& stop) {
  DatabaseLock lock(core);
  sqlite3* db = core.GetDatabaseLocked(database_path);
  if (db == nullptr) return MergeOutcome::kNotOpen;
  if (import_path.empty()) return MergeOutcome::kFailed;
  Attachment attachment(db, import_path);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so another writer cannot block the copies
  // partway through.
  if (!attachment.attached() || !Run(db, kBegin)) return MergeOutcome::kFailed;
  const bool copied =
      Run(db, kCopyLogs) && Run(db, kCopyFiles) && RaiseStoredCounts(db, files, stop);
  if (!copied || stop()) {
    Run(db, kRollback);
    // If copied is still true, every step succeeded and only stop asked to end, so the result is
    // kCancelled rather than kFailed.
    return copied ? MergeOutcome::kCancelled : MergeOutcome::kFailed;
  }
  if (!Run(db, kCommit)) {
    // A COMMIT that fails may leave the transaction open (a busy reader).
    if (!sqlite3_get_autocommit(db)) Run(db, kRollback);
    return MergeOutcome::kFailed;
  }
  // After this return, the DETACH and then the lock release run as the locals go out of scope in
  // reverse order.
  return MergeOutcome::kMerged;
}

}  // namespace quorvane
