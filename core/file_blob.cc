/*
 * Owns one SQLite incremental blob handle. Open accepts only the files or import_files table,
 * returning SQLITE_MISUSE for any other name, and opens the blob column of that row in the main
 * schema. The destructor closes the handle if one was opened.
 */
#include "core/file_blob.h"

#include <sqlite3.h>

#include <string>

#include "common/stored_literal.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kMainSchema("main");
constexpr StoredLiteral kBlobColumn("blob");

}  // namespace

FileBlob::~FileBlob() {
  if (blob_ != nullptr) sqlite3_blob_close(blob_);
}

int FileBlob::Open(sqlite3* db, std::int64_t rowid, bool writable, std::string_view table) {
  if (table != diary::kFilesTable && table != diary::kImportFilesTable) return SQLITE_MISUSE;
  return sqlite3_blob_open(db, DecodeLiteral(kMainSchema).c_str(), std::string(table).c_str(),
                           DecodeLiteral(kBlobColumn).c_str(), rowid, writable ? 1 : 0, &blob_);
}

}  // namespace quorvane
