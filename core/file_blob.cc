#include "core/file_blob.h"

#include <sqlite3.h>

#include "common/stored_literal.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kMainSchema("main");
constexpr StoredLiteral kFilesTable("files");
constexpr StoredLiteral kBlobColumn("blob");

}  // namespace

FileBlob::~FileBlob() {
  if (blob_ != nullptr) sqlite3_blob_close(blob_);
}

int FileBlob::Open(sqlite3* db, std::int64_t rowid, bool writable) {
  return sqlite3_blob_open(db, DecodeLiteral(kMainSchema).c_str(),
                           DecodeLiteral(kFilesTable).c_str(), DecodeLiteral(kBlobColumn).c_str(),
                           rowid, writable ? 1 : 0, &blob_);
}

}  // namespace quorvane
