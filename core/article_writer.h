// The synchronous entry writer: one entry row of logs plus the bookkeeping of
// the stored files it refers to, in one transaction under the database mutex.
//
// Order inside the transaction: dropped references lower their file's count,
// added references raise the count of a file already stored with the same
// content (hash and size), files at zero or less are deleted, contents no row
// holds yet are stored with a count of how often this write adds them, and
// the entry row is inserted or updated. Counting before deleting lets a file
// that one write both drops and adds keep its row.
#ifndef VELMORA_CORE_ARTICLE_WRITER_H_
#define VELMORA_CORE_ARTICLE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/task_manager_abstract.h"
#include "core/task_requests.h"

namespace quorvane {

// The size of a file item (see FileSizeHalves).
std::int64_t ArticleFileSize(const ArticleFileEntry& item);

// Writes the entry object (keys: columns of logs) as a new row (empty
// `entry_guid`) or over the row with that guid. `removed` names by guid the
// files the entry no longer refers to; `added` describes each file it
// refers to anew by guid, hash, size, type and the path holding its content.
// The guids in the entry are written as the page gives them. True when the
// transaction was committed; false, with nothing changed, when the path is
// not open, a statement fails, a key is not a column of logs, or a new
// file cannot be stored.
bool SQLWriteArticle(TaskManagerAbstract& core, const std::u16string& path,
                     const ValueTree& entry, const std::string& entry_guid,
                     const std::vector<ArticleFileEntry>& removed,
                     const std::vector<ArticleFileEntry>& added);

}  // namespace quorvane

#endif  // VELMORA_CORE_ARTICLE_WRITER_H_
