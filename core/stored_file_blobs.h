// Reads the stored files of one guid out of the files table, blob by blob, in
// pieces of a fixed size through SQLite's incremental blob interface, so that
// a large attachment is never held whole in memory. The attachment save, the
// save task and the image load share it. The caller holds the database mutex
// and an open transaction.
#ifndef VELMORA_CORE_STORED_FILE_BLOBS_H_
#define VELMORA_CORE_STORED_FILE_BLOBS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// Largest piece handed to the reader's callback.
inline constexpr std::size_t kStoredFilePieceSize = 10000;

// What to do with a row that was found.
enum class StoredFileRowAction {
  kRead,  // stream its blob
  kSkip,  // pass over its blob and step on
  kStop,  // end the reading
};

struct StoredFileReader {
  // Asked before every step; true stops the stepping. Null: never.
  std::function<bool()> stop_requested;
  // A row was found, before its blob is opened; it may read the row's other
  // columns. Null: every row is read.
  std::function<StoredFileRowAction(sqlite3_stmt* row)> begin_row;
  // The bytes [offset, offset + size) of a blob of `blob_size` bytes. The
  // byte before `data` holds the blob's previous byte when offset > 0 (for
  // encoders that carry state across pieces). False stops.
  std::function<bool(const std::uint8_t* data, std::size_t size, std::uint64_t offset,
                     std::uint64_t blob_size)>
      piece;
  // The row's blob was handed out to its end. False stops. Null: nothing.
  std::function<bool()> end_row;
};

struct StoredFileReadResult {
  // SQLITE_DONE after the last row; otherwise the code that ended the
  // reading (a failed compile, bind, step, blob open or read), or SQLITE_ROW
  // when a callback stopped it.
  int code = 0;
  // Rows whose blob was read to its end (skipped rows not counted).
  std::int64_t rows = 0;
  // A callback (or stop_requested) ended the reading early.
  bool stopped = false;
};

// Runs `select_sql` (a statement whose column 0 is the rowid of a files row
// and whose one parameter is the guid) with `guid` bound, and streams the
// blob of every row it yields, in row order. Row ids are 64-bit, and reads
// never go beyond a blob's real length.
StoredFileReadResult ReadStoredFileBlobs(sqlite3* db, const std::string& select_sql,
                                         const std::string& guid, const StoredFileReader& reader);

}  // namespace quorvane

#endif  // VELMORA_CORE_STORED_FILE_BLOBS_H_
