// Copying a stored attachment (the files rows of one guid) out of an open
// diary into a file the user chose, as the page's synchronous save and the
// attachment-save task both do it.
//
// The copy goes to a temporary file beside the destination that replaces it
// only when every byte is written, so a failed, cancelled or empty save
// leaves no partial file and an existing file as it was.
#ifndef VELMORA_CORE_ATTACHMENT_SAVE_H_
#define VELMORA_CORE_ATTACHMENT_SAVE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "core/task_manager_abstract.h"

struct sqlite3_stmt;

namespace quorvane {

enum class AttachmentSaveOutcome {
  kSaved,
  kNotOpen,        // the database is not open in this context
  kOutputFailed,   // the destination (or its folders) could not be made
  kFailed,         // the transaction, a statement, a blob, a read or a write failed
  kNoRow,          // no files row has the guid
  kStopped,        // a cancellation stopped the copy
};

struct AttachmentSaveOptions {
  // The statement that selects rowid, one further column and blob by guid.
  std::string select_sql;
  // Create the destination's missing parent folders first.
  bool create_folders = false;
  // Asked between rows and pieces; true stops the copy. Null: never.
  std::function<bool()> stop_requested;
  // A row was found (its further column is column 1). Null: nothing.
  std::function<void(sqlite3_stmt* row)> row_found;
  // Bytes just written. Null: nothing.
  std::function<void(std::uint64_t bytes)> written;
};

// The connection is looked up before the database mutex is taken, which is
// held from the transaction's begin to its end; the destination is opened
// before and put in place after.
AttachmentSaveOutcome SaveStoredFileToPath(TaskManagerAbstract& core, const std::u16string& path,
                                           const std::u16string& guid,
                                           const std::u16string& destination,
                                           const AttachmentSaveOptions& options);

// The page's synchronous save: true when the file holds every blob of the
// guid, in row order. False when the database is not open, the folders or
// the file cannot be made, no row has the guid, or anything fails on the way.
bool SQLSaveAttachToFile(TaskManagerAbstract& core, const std::u16string& path,
                         const std::u16string& guid, const std::u16string& destination);

}  // namespace quorvane

#endif  // VELMORA_CORE_ATTACHMENT_SAVE_H_
