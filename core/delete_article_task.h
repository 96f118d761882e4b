// Deleting diary entries (task type 8). Each entry releases the stored files
// it refers to (its images, its attachments and the files its HTML embeds,
// which the page lists): every reference lowers a file's count by one and a
// file at zero or less is deleted at once; then the entry's row goes. All
// entries of one task share one transaction, so a failure or a cancellation
// leaves the diary as it was.
#ifndef VELMORA_CORE_DELETE_ARTICLE_TASK_H_
#define VELMORA_CORE_DELETE_ARTICLE_TASK_H_

#include <string>
#include <vector>

#include "core/database_task.h"
#include "core/task_requests.h"

struct sqlite3;

namespace quorvane {

class DeleteArticleTask : public DatabaseTask {
 public:
  explicit DeleteArticleTask(DeleteArticleRequest request);

  // Status 0 when committed or cancelled (rolled back), 2 when the database
  // is not open, 29 when anything failed (rolled back).
  void Run(TaskManagerAbstract* core) override;

 private:
  // Deletes one entry inside the open transaction; SQLITE_OK or the code of
  // the failing statement.
  int DeleteOneArticle(TaskManagerAbstract* core, sqlite3* db, const DeleteEntry& entry);

  std::vector<DeleteEntry> entries_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_DELETE_ARTICLE_TASK_H_
