/*
 * Copies the blobs of one files guid into a destination file. SaveStoredFileToPath opens an
 * AtomicFileWriter and hands ReadStoredFileBlobs a reader whose piece callback writes and reports
 * each piece. It runs the read inside a transaction, then maps the flags and codes to an outcome
 * and commits the output only on success. SQLSaveAttachToFile is the page's form: it selects
 * rowid, type and blob and creates parent folders.
 */
#include "core/attachment_save.h"

#include <sqlite3.h>

#include "common/atomic_file_writer.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/sql_transaction.h"
#include "core/stored_file_blobs.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectWithType("SELECT rowid, type, blob FROM files WHERE guid=?;");

}  // namespace

AttachmentSaveOutcome SaveStoredFileToPath(TaskManagerAbstract& core, const std::u16string& path,
                                           const std::u16string& guid,
                                           const std::u16string& destination,
                                           const AttachmentSaveOptions& options) {
  // Checked before anything on disk is made, so a closed diary creates no folders and no temporary
  // file.
  if (core.GetDatabase(path) == nullptr) return AttachmentSaveOutcome::kNotOpen;

  const std::string output_path = WideToUtf8(destination);
  if (options.create_folders &&
      !CreateDirectoriesLongPath(output_path, /*parent_only=*/true, nullptr)) {
    return AttachmentSaveOutcome::kOutputFailed;
  }
  AtomicFileWriter output;
  if (!output.Open(output_path)) return AttachmentSaveOutcome::kOutputFailed;

  bool write_failed = false;
  StoredFileReader reader;
  reader.stop_requested = options.stop_requested;
  // Every row found is read. row_found only observes it.
  reader.begin_row = [&](sqlite3_stmt* row) {
    if (options.row_found) options.row_found(row);
    return StoredFileRowAction::kRead;
  };
  reader.piece = [&](const std::uint8_t* data, std::size_t size, std::uint64_t,
                     std::uint64_t) {
    // A failed write records itself and stops the read by returning false, the same way a
    // requested stop ends it after a piece.
    if (!output.Write(data, size)) {
      write_failed = true;
      return false;
    }
    if (options.written) options.written(size);
    return !(options.stop_requested && options.stop_requested());
  };

  StoredFileReadResult read;
  {
    SqlTransaction transaction(core, path);
    if (!transaction.is_open()) return AttachmentSaveOutcome::kNotOpen;
    if (!transaction.Begin()) return AttachmentSaveOutcome::kFailed;
    read = ReadStoredFileBlobs(transaction.db(), options.select_sql, WideToOem(guid), reader);
    // Only read: a failed end of the transaction loses nothing, but the
    // reads it covered are not trusted either.
    if (!transaction.Commit()) return AttachmentSaveOutcome::kFailed;
  }
  // The checks run in this order, so a write failure outranks a stop and a stop outranks the
  // read's code. With no row, the output is never committed, so no file appears.
  if (write_failed) return AttachmentSaveOutcome::kFailed;
  if (read.stopped) return AttachmentSaveOutcome::kStopped;
  if (read.code != SQLITE_DONE) return AttachmentSaveOutcome::kFailed;
  if (read.rows == 0) return AttachmentSaveOutcome::kNoRow;
  return output.Commit() ? AttachmentSaveOutcome::kSaved : AttachmentSaveOutcome::kFailed;
}

bool SQLSaveAttachToFile(TaskManagerAbstract& core, const std::u16string& path,
                         const std::u16string& guid, const std::u16string& destination) {
  AttachmentSaveOptions options;
  options.select_sql = DecodeLiteral(kSelectWithType);
  options.create_folders = true;
  return SaveStoredFileToPath(core, path, guid, destination, options) ==
         AttachmentSaveOutcome::kSaved;
}

}  // namespace quorvane
