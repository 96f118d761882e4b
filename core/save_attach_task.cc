/*
 * Writes one stored file from the diary to a destination path, taking turns with other save tasks
 * through a shared SaveAttachTurns. Run waits for its turn; SaveStoredFileToPath then reads the
 * row and writes the file, while callbacks record the stored size and the bytes written so far
 * under the task lock. The save's outcome becomes the status.
 */
#include "core/save_attach_task.h"

#include <sqlite3.h>

#include <exception>
#include <utility>

#include "common/stored_literal.h"
#include "common/win_error.h"
#include "core/attachment_save.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

// Column 1, the size, is what row_found reads as the total.
constexpr StoredLiteral kSelectWithSize("SELECT rowid, size, blob FROM files WHERE guid=?;");

}  // namespace

// Without shared turns the task gets a turns object of its own, so it waits on no other task.
SaveAttachTask::SaveAttachTask(SaveAttachRequest request, std::shared_ptr<SaveAttachTurns> turns)
    : DatabaseTask(kTaskTypeSaveAttach, std::move(request.path)),
      destination_(std::move(request.destination)),
      guid_(std::move(request.guid)),
      turns_(turns ? std::move(turns) : std::make_shared<SaveAttachTurns>()) {}

void SaveAttachTask::Run(TaskManagerAbstract* core) {
  const auto stop = [this, core] { return core->IsCancelRequested(this); };
  if (stop()) return;
  try {
    SaveAttachPlace place(*turns_);
    // Returns when WaitForTurn gives up or a cancel arrives while waiting, leaving the status as
    // it was.
    if (!place.WaitForTurn(stop) || stop()) return;

    AttachmentSaveOptions options;
    options.select_sql = DecodeLiteral(kSelectWithSize);
    options.stop_requested = stop;
    options.row_found = [this, core](sqlite3_stmt* row) {
      const std::int64_t size = sqlite3_column_int64(row, 1);
      // total_ and complete_ are written on the worker thread, so both updates take the task lock.
      TaskLock lock(*core);
      total_ = size;
    };
    options.written = [this, core](std::uint64_t bytes) {
      TaskLock lock(*core);
      complete_ += static_cast<std::int64_t>(bytes);
    };
    switch (SaveStoredFileToPath(*core, path_, guid_, destination_, options)) {
      case AttachmentSaveOutcome::kSaved:
        set_status(kErrorSuccess);
        break;
      case AttachmentSaveOutcome::kNotOpen:
        set_status(kErrorFileNotFound);
        break;
      // Every other outcome of the save is reported as a write fault.
      default:
        set_status(kErrorWriteFault);
        break;
    }
  } catch (const std::exception&) {
    set_status(kErrorWriteFault);
  }
}

}  // namespace quorvane
