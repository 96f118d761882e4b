// Saving one stored file to a file on disk in the background (task type 3),
// with progress the page can poll. The saves of one AppCore copy one at a
// time, in the order they begin.
#ifndef VELMORA_CORE_SAVE_ATTACH_TASK_H_
#define VELMORA_CORE_SAVE_ATTACH_TASK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "core/database_task.h"
#include "core/save_attach_turns.h"
#include "core/task_requests.h"

namespace quorvane {

class SaveAttachTask : public DatabaseTask {
 public:
  // `turns` is shared by every save of the same AppCore.
  SaveAttachTask(SaveAttachRequest request, std::shared_ptr<SaveAttachTurns> turns);

  // Status 0 when the file holds the stored bytes; 2 when the database is
  // not open; 29 when the destination cannot be written, no row has the
  // guid, or anything fails. A failed or cancelled save leaves no partial
  // file (and an existing destination as it was).
  void Run(TaskManagerAbstract* core) override;

  // Total: the stored size of the row being copied; complete: bytes written.
  // Called under the task mutex, which the task also holds to change them.
  TaskProgress GetProgress() const override { return MakeTaskProgress(total_, complete_); }

  const std::u16string& destination() const { return destination_; }
  const std::u16string& guid() const { return guid_; }

 private:
  std::u16string destination_;
  std::u16string guid_;
  std::shared_ptr<SaveAttachTurns> turns_;
  std::int64_t total_ = 0;
  std::int64_t complete_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_SAVE_ATTACH_TASK_H_
