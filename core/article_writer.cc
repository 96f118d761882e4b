/*
 * Carries out an entry write inside one transaction. WriteArticleSteps runs the reference drops,
 * the reference adds, the pruning, the storing of new contents and the entry row in that order,
 * and stops at the first code other than SQLITE_OK. SQLWriteArticle rolls back on any such code,
 * so either every step lands or none does.
 */
#include "core/article_writer.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "core/article_statements.h"
#include "core/diary_schema.h"
#include "core/file_blob_insert.h"
#include "core/sql_transaction.h"

namespace quorvane {

namespace {

// How many added items carry this content.
std::int32_t CountSameContent(const std::vector<ArticleFileEntry>& added,
                              const ArticleFileEntry& item) {
  std::int32_t count = 0;
  for (const ArticleFileEntry& other : added) {
    // Sizes are compared after joining their halves, as AddFileReference and FindStoredFile see
    // them.
    if (other.hash == item.hash && ArticleFileSize(other) == ArticleFileSize(item)) ++count;
  }
  return count;
}

// Every step of the write; SQLITE_OK when all succeeded.
int WriteArticleSteps(sqlite3* db, const ValueTree& entry, const std::string& entry_guid,
                      const std::vector<ArticleFileEntry>& removed,
                      const std::vector<ArticleFileEntry>& added) {
  int code;
  for (const ArticleFileEntry& item : removed) {
    if ((code = DropFileReference(db, item.guid)) != SQLITE_OK) return code;
  }
  for (const ArticleFileEntry& item : added) {
    if ((code = AddFileReference(db, item.hash, ArticleFileSize(item))) != SQLITE_OK) return code;
  }
  if ((code = DeleteUnreferencedFiles(db)) != SQLITE_OK) return code;
  for (const ArticleFileEntry& item : added) {
    std::string stored_guid;
    bool stored = false;
    code = FindStoredFile(db, item.hash, ArticleFileSize(item), &stored_guid, &stored);
    if (code != SQLITE_OK) return code;
    if (stored) continue;  // counted above
    // The new row starts with the number of added items sharing its content. Later items with that
    // content find this row and skip storing, so a content listed twice is stored once with a
    // count of 2.
    code = InsertFileBlobFromFile(db, item.guid, item.type, ArticleFileSize(item), item.hash,
                                  CountSameContent(added, item), item.filepath, nullptr);
    if (code != SQLITE_OK) return code;
  }
  return WriteEntryRow(db, entry, entry_guid);
}

}  // namespace

std::int64_t ArticleFileSize(const ArticleFileEntry& item) {
  return JoinFileSize(item.lowSize, item.highSize);
}

bool SQLWriteArticle(TaskManagerAbstract& core, const std::u16string& path,
                     const ValueTree& entry, const std::string& entry_guid,
                     const std::vector<ArticleFileEntry>& removed,
                     const std::vector<ArticleFileEntry>& added) {
  SqlTransaction transaction(core, path);
  // A path that is not open, or a begin that fails, returns false before any statement runs.
  if (!transaction.Begin()) return false;
  if (WriteArticleSteps(transaction.db(), entry, entry_guid, removed, added) != SQLITE_OK) {
    transaction.Rollback();
    return false;
  }
  return transaction.Commit();
}

}  // namespace quorvane
