/*
 * Deletes diary entries by guid inside one transaction on the core's connection for the task's
 * path. For each entry it reads the image and attach lists from the entry's row, adds the embeds
 * the request lists, and for each file drops one reference and then deletes files left
 * unreferenced. After that the entry's row is deleted. Run checks for cancellation before and
 * between statements; on any cancellation, error or exception it rolls the whole transaction back.
 */
#include "core/delete_article_task.h"

#include <sqlite3.h>

#include <utility>

#include "common/entry_html.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/article_statements.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

namespace {

// Kept as StoredLiteral and turned into text by DecodeLiteral at each use.
constexpr StoredLiteral kSelectReferences("SELECT image, attach FROM logs WHERE guid=?;");
constexpr StoredLiteral kDeleteEntry("DELETE FROM logs WHERE guid=?");
constexpr StoredLiteral kImageColumn("image");
constexpr StoredLiteral kAttachColumn("attach");

// The image and attach texts of the entry's row (the last row's, a NULL
// keeping what an earlier row gave); both empty when there is no row.
int ReadReferenceColumns(sqlite3* db, const std::string& guid, std::string* image,
                         std::string* attach) {
  SqlStatement select(db, DecodeLiteral(kSelectReferences));
  if (const int compiled = select.compile_result(); compiled != SQLITE_OK) return compiled;
  select.BindText(1, guid);
  const std::string image_column = DecodeLiteral(kImageColumn);
  const std::string attach_column = DecodeLiteral(kAttachColumn);
  int code;
  // Columns are matched by name, not position. A NULL value leaves the target as an earlier row
  // set it, and with no row both targets stay empty.
  while ((code = select.StepRetryingBusy()) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(select.get()); ++i) {
      const char* name = sqlite3_column_name(select.get(), i);
      const auto text = ColumnText(select.get(), i);
      if (name == nullptr || !text) continue;
      std::string* target = image_column == name ? image : attach_column == name ? attach : nullptr;
      if (target != nullptr) target->assign(*text);
    }
  }
  // Running out of rows is success; any other step result is returned as the failure.
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int DeleteEntryRow(sqlite3* db, const std::string& guid) {
  SqlStatement statement(db, DecodeLiteral(kDeleteEntry));
  if (const int compiled = statement.compile_result(); compiled != SQLITE_OK) return compiled;
  statement.BindText(1, guid);
  const int code = statement.StepRetryingBusy();
  // Deleting a guid with no row still counts as success, which lets an entry without a row release
  // only its embeds.
  return IsStepSuccess(code) ? SQLITE_OK : code;
}

}  // namespace

DeleteArticleTask::DeleteArticleTask(DeleteArticleRequest request)
    : DatabaseTask(kTaskTypeDeleteArticle, std::move(request.path)),
      entries_(std::move(request.entries)) {
  request_second_ = std::move(request.tag);
}

int DeleteArticleTask::DeleteOneArticle(TaskManagerAbstract* core, sqlite3* db,
                                        const DeleteEntry& entry) {
  std::string image;
  std::string attach;
  // Once a cancel is pending the lists are not read, and only the embeds are released before the
  // next check breaks the loop; Run then rolls back.
  if (!core->IsCancelRequested(this)) {
    if (const int code = ReadReferenceColumns(db, entry.guid, &image, &attach); code != SQLITE_OK) {
      return code;
    }
  }
  // Every reference counts once, duplicates included.
  std::vector<std::string> files;
  for (const std::string* column : {&image, &attach}) {
    for (const AttachmentReference& reference : ParseAttachList(*column)) {
      // The first part of each parsed reference, narrowed with WideToOem, is what
      // DropFileReference gets, as are the embed names the request brings.
      files.push_back(WideToOem(reference.first));
    }
  }
  files.insert(files.end(), entry.embeds.begin(), entry.embeds.end());
  for (const std::string& file : files) {
    // Dropping a reference and deleting files left unreferenced are separate statements, with a
    // cancel check after each. A break still falls through to the row deletion, and Run rolls back
    // when it sees the cancel.
    if (const int code = DropFileReference(db, file); code != SQLITE_OK) return code;
    if (core->IsCancelRequested(this)) break;
    if (const int code = DeleteUnreferencedFiles(db); code != SQLITE_OK) return code;
    if (core->IsCancelRequested(this)) break;
  }
  return DeleteEntryRow(db, entry.guid);
}

void DeleteArticleTask::Run(TaskManagerAbstract* core) {
  if (core->IsCancelRequested(this)) return;
  // Every entry of the task runs in this one transaction, so a commit applies all of them and a
  // rollback none.
  SqlTransaction transaction(*core, path_);
  if (const WinError failure = transaction.BeginAs(kErrorWriteFault); failure != kErrorSuccess) {
    set_status(failure);
    return;
  }
  bool cancelled = false;
  int code = SQLITE_OK;
  try {
    for (const DeleteEntry& entry : entries_) {
      if (core->IsCancelRequested(this)) {
        cancelled = true;
        break;
      }
      if ((code = DeleteOneArticle(core, transaction.db(), entry)) != SQLITE_OK) break;
    }
  } catch (const std::exception&) {
    // An exception, such as a failed allocation while building the file list, is treated as a
    // failure so that the transaction is rolled back.
    code = SQLITE_NOMEM;
  }
  // A cancellation seen inside the last entry rolls back as well.
  cancelled = cancelled || core->IsCancelRequested(this);
  // A failed commit falls through to the rollback and reports kErrorWriteFault.
  if (code == SQLITE_OK && !cancelled && transaction.Commit()) {
    set_status(kErrorSuccess);
    return;
  }
  transaction.Rollback();
  // A cancellation with no error reports success after the rollback; every other path here reports
  // kErrorWriteFault.
  set_status(code == SQLITE_OK && cancelled ? kErrorSuccess : kErrorWriteFault);
}

}  // namespace quorvane
