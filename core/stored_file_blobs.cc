/*
 * Streams the blobs of one guid's files rows. Each row the select yields is offered to begin_row,
 * then ReadOneBlob opens the blob read-only by the rowid in column 0 and hands it to piece in
 * chunks. One buffer serves every blob. A stop from any callback ends the reading with SQLITE_ROW
 * and stopped set.
 */
#include "core/stored_file_blobs.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "core/file_blob.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

// SQLITE_OK when the whole blob was handed out; SQLITE_ROW when the callback
// stopped it; otherwise SQLite's code.
int ReadOneBlob(sqlite3* db, sqlite3_int64 rowid, const StoredFileReader& reader,
                std::vector<std::uint8_t>& buffer) {
  FileBlob blob;
  if (const int opened = blob.Open(db, rowid, /*writable=*/false); opened != SQLITE_OK) {
    return opened;
  }
  const auto size = static_cast<std::uint64_t>(std::max(0, sqlite3_blob_bytes(blob.get())));
  // buffer[0] keeps the previous piece's last byte.
  std::uint8_t* const piece = buffer.data() + 1;
  for (std::uint64_t offset = 0; offset < size;) {
    // A 25000-byte blob is handed out as 10000, 10000 and 5000 bytes at offsets 0, 10000 and
    // 20000.
    const auto length = static_cast<int>(std::min<std::uint64_t>(kStoredFilePieceSize, size - offset));
    const int read = sqlite3_blob_read(blob.get(), piece, length, static_cast<int>(offset));
    if (read != SQLITE_OK) return read;
    if (reader.piece && !reader.piece(piece, static_cast<std::size_t>(length), offset, size)) {
      return SQLITE_ROW;
    }
    // length is at least 1 here because offset < size. Keeping the last byte just before piece
    // fulfils the reader's promise for the next offset.
    buffer[0] = piece[length - 1];
    offset += static_cast<std::uint64_t>(length);
  }
  return SQLITE_OK;
}

}  // namespace

StoredFileReadResult ReadStoredFileBlobs(sqlite3* db, const std::string& select_sql,
                                         const std::string& guid,
                                         const StoredFileReader& reader) {
  StoredFileReadResult result;
  SqlStatement select(db, select_sql);
  if (!select.ok()) {
    result.code = select.compile_result();
    return result;
  }
  if (!select.BindText(1, guid)) {
    result.code = SQLITE_RANGE;
    return result;
  }
  // Index 0 holds the carried byte, and pieces start at index 1, so the size is
  // kStoredFilePieceSize + 1.
  std::vector<std::uint8_t> buffer(kStoredFilePieceSize + 1, 0);
  for (;;) {
    if (reader.stop_requested && reader.stop_requested()) {
      result.code = SQLITE_ROW;
      result.stopped = true;
      return result;
    }
    const int step = select.StepRetryingBusy();
    // SQLITE_DONE after the last row also ends the loop here, as the normal result.
    if (step != SQLITE_ROW) {
      result.code = step;
      return result;
    }
    sqlite3_stmt* row = select.get();
    const StoredFileRowAction action =
        reader.begin_row ? reader.begin_row(row) : StoredFileRowAction::kRead;
    if (action == StoredFileRowAction::kSkip) continue;
    if (action == StoredFileRowAction::kStop) {
      result.code = SQLITE_ROW;
      result.stopped = true;
      return result;
    }
    const int read = ReadOneBlob(db, sqlite3_column_int64(row, 0), reader, buffer);
    if (read == SQLITE_ROW) {
      result.code = SQLITE_ROW;
      result.stopped = true;
      return result;
    }
    if (read != SQLITE_OK) {
      result.code = read;
      return result;
    }
    // Only blobs read to their end are counted; skipped rows continued earlier, before this point.
    ++result.rows;
    if (reader.end_row && !reader.end_row()) {
      result.code = SQLITE_ROW;
      result.stopped = true;
      return result;
    }
  }
}

}  // namespace quorvane
