/*
 * Copies the stored file rows of each guid into a folder, one file per row, by streaming each blob
 * through ReadStoredFileBlobs. For each guid a GuidCopy receives the reader's callbacks in order:
 * BeginRow picks the name and opens an AtomicFileWriter, Piece writes each chunk, EndRow commits
 * it, and Finish deals with a copy left open and with a statement that failed between rows. Every
 * file's outcome is one line in the run's text. A failure sets the run's status but the loop goes
 * on to the next guid; only cancellation ends it early.
 */
#include "export/export_attachments.h"

#include <sqlite3.h>

#include <optional>

#include "common/atomic_file_writer.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/stored_file_blobs.h"
#include "export/export_names.h"

namespace quorvane {
namespace {

// Selects the rows of one guid; the type column becomes the file's extension.
constexpr StoredLiteral kSelectFiles("SELECT rowid, type FROM files WHERE guid=?;");

// The copies of one guid's rows, one at a time.
class GuidCopy {
 public:
  GuidCopy(ExportRun& run, const std::string& folder, const std::string& guid)
      : run_(run), folder_(folder), guid_(guid) {}

  StoredFileRowAction BeginRow(sqlite3_stmt* row) {
    const std::optional<std::string_view> type = ColumnText(row, 1);
    // A type of "png" gives guid + ".png"; a NULL or empty type leaves the bare guid.
    name_ = type && !type->empty() ? guid_ + "." + std::string(*type) : guid_;
    // A name that is not a single name component is a failed file, and the row is skipped without
    // being read.
    if (!IsSingleNameComponent(name_)) return Fail();
    const std::string path = folder_ + name_;
    // A name already present is logged and left as it is; when the probe cannot tell, the row
    // fails rather than writing.
    switch (ProbeName(path)) {
      case NameState::kTaken:
        return Exists();
      case NameState::kUnknown:
        return Fail();
      case NameState::kMissing:
        break;
    }
    output_.emplace();
    if (!output_->Open(path)) return Fail();
    return StoredFileRowAction::kRead;
  }

  bool Piece(const std::uint8_t* data, std::size_t size) {
    // The write failure is remembered for Finish, and returning false stops the reading;
    // cancellation also stops it, but without the flag, so Finish can tell the two apart.
    if (!output_->Write(data, size)) {
      write_failed_ = true;
      return false;
    }
    return !run_.Cancelled();
  }

  bool EndRow() {
    // CommitNew takes the name only if it is still free, so a file that appeared after the probe
    // is reported as already existing.
    if (output_->CommitNew()) {
      run_.Line("  + [${Succeed}] " + name_ + "\n");
    } else if (GetLastError() == kErrorAlreadyExists) {
      Exists();
    } else {
      Fail();
    }
    output_.reset();
    // Returns true even after a failed commit, because that failure is logged for this file alone
    // and the next row should still be read.
    return true;
  }

  // After the reading ended. A copy still open was cut short: a cut by
  // cancellation leaves no file and no line, a failed read or write is the
  // file's failure. A statement that failed between rows fails the run.
  void Finish(const StoredFileReadResult& read) {
    if (output_) {
      output_.reset();
      // A copy cut off by cancellation alone is dropped with no line; a failed write, or a read
      // that ended without a stop, logs the file as failed.
      if (write_failed_ || !read.stopped) Fail();
      return;
    }
    // No copy is open, but the statement ended with something other than SQLITE_DONE. The guid
    // itself is logged as failed, and the status becomes a read error.
    if (!read.stopped && read.code != SQLITE_DONE) {
      name_ = guid_;
      Fail();
      run_.status = kExportReadError;
    }
  }

 private:
  StoredFileRowAction Exists() {
    run_.Line("  - [${Fail}] " + name_ + " (${AlreadyExists})\n");
    return StoredFileRowAction::kSkip;
  }

  StoredFileRowAction Fail() {
    run_.status = kExportFileError;
    run_.Line("  - [${Fail}] " + name_ + "\n");
    return StoredFileRowAction::kSkip;
  }

  ExportRun& run_;
  const std::string& folder_;
  const std::string& guid_;
  std::string name_;
  std::optional<AtomicFileWriter> output_;
  bool write_failed_ = false;
};

}  // namespace

void ExportAttachments(ExportRun& run, sqlite3* db, const std::string& folder,
                       const std::set<std::string>& guids) {
  if (guids.empty()) return;
  run.Line("---------- ${WriteAttachments}\n");
  if (!CreateDirectoriesLongPath(folder, /*parent_only=*/false, nullptr)) {
    run.Line("- [${Fail}] ${IncorrectFolder}\n\n");
    run.status = kExportWriteError;
    return;
  }
  // Decoded once and reused for every guid.
  const std::string select = DecodeLiteral(kSelectFiles);
  for (const std::string& guid : guids) {
    if (run.Cancelled()) break;
    GuidCopy copy(run, folder, guid);
    StoredFileReader reader;
    // The callbacks capture run and copy by reference; both live only for this iteration, as the
    // reader does.
    reader.stop_requested = [&] { return run.Cancelled(); };
    reader.begin_row = [&](sqlite3_stmt* row) { return copy.BeginRow(row); };
    reader.piece = [&](const std::uint8_t* data, std::size_t size, std::uint64_t, std::uint64_t) {
      return copy.Piece(data, size);
    };
    reader.end_row = [&] { return copy.EndRow(); };
    copy.Finish(ReadStoredFileBlobs(db, select, guid, reader));
  }
  run.Line("\n");
}

}  // namespace quorvane
