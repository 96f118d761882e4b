// The background entry writer (task type 2). Beyond what the synchronous
// writer does, it hashes the files it is given by path, reuses a stored copy
// of equal content under that copy's guid, gives equal files one guid,
// rebuilds the entry's attachment list, turns the placeholders of newly
// embedded files in the entry's HTML into references to their guids, counts
// its progress in bytes and can be cancelled. All of it happens in one
// transaction under the database mutex; a failure or a cancellation rolls
// everything back.
#ifndef VELMORA_CORE_WRITE_ARTICLE_TASK_H_
#define VELMORA_CORE_WRITE_ARTICLE_TASK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/database_task.h"
#include "core/task_requests.h"

struct sqlite3;

namespace quorvane {

class WriteArticleTask : public DatabaseTask {
 public:
  explicit WriteArticleTask(WriteArticleRequest request);
  ~WriteArticleTask() override;

  // Status 0 when committed or cancelled (rolled back), 2 when the database
  // is not open, 29 when anything failed (rolled back).
  void Run(TaskManagerAbstract* core) override;

  // Bytes to write into blobs and bytes written; under the task mutex.
  TaskProgress GetProgress() const override;
  // Set just before the transaction ends, also after a failure.
  bool IsWriteComplete() const override { return write_complete_; }

 private:
  class Writer;

  std::shared_ptr<const ValueTree> entry_;
  std::string entry_guid_;
  std::vector<ArticleFileEntry> removed_files_;
  std::vector<ArticleFileEntry> further_files_;
  std::vector<ArticleFileEntry> attachments_;
  std::vector<ArticleFileEntry> embedded_files_;
  // Under the task mutex.
  std::int64_t total_ = 0;
  std::int64_t complete_ = 0;
  bool write_complete_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_WRITE_ARTICLE_TASK_H_
