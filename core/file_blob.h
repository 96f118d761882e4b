// The blob of one row of the files table, opened through SQLite's incremental
// blob I/O so that stored files move in pieces, and closed on every way out.
#ifndef VELMORA_CORE_FILE_BLOB_H_
#define VELMORA_CORE_FILE_BLOB_H_

#include <cstdint>
#include <string_view>

#include "core/diary_schema.h"

struct sqlite3;
struct sqlite3_blob;

namespace quorvane {

class FileBlob {
 public:
  FileBlob() = default;
  ~FileBlob();

  FileBlob(const FileBlob&) = delete;
  FileBlob& operator=(const FileBlob&) = delete;

  // Opens the blob of the row `rowid` of `table` (files, or the import's
  // import_files) of the main database; SQLite's code. Called once.
  int Open(sqlite3* db, std::int64_t rowid, bool writable,
           std::string_view table = diary::kFilesTable);

  sqlite3_blob* get() const { return blob_; }

 private:
  sqlite3_blob* blob_ = nullptr;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_FILE_BLOB_H_
