/*
 * Inserts a new row into the files or import_files table and copies content into that row's blob,
 * taken either from a memory span or from a file on disk. InsertRowAndOpenBlob binds the size
 * twice, as the stored size and as the ZEROBLOB length, so the blob already has its final length.
 * It then opens that exact rowid for writing. The public functions write in kBlobPieceSize pieces
 * at increasing offsets and report each piece to an optional observer, which can stop the copy.
 */
#include "core/file_blob_insert.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

#include "common/file_system.h"
#include "common/md5.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/diary_schema.h"
#include "core/file_blob.h"
#include "core/sql_statement.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kInsertFile(
    "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES(?, ?, ?, ?, ?, "
    "ZEROBLOB(?));");
constexpr StoredLiteral kInsertImportFile(
    "INSERT INTO import_files(guid, type, size, hash, referred, blob) VALUES(?, ?, ?, ?, ?, "
    "ZEROBLOB(?));");

// Inserts the row and opens its blob for writing. The insert's own step
// result is checked: after a failed insert the last rowid belongs to some
// earlier row, whose blob must never be written.
int InsertRowAndOpenBlob(sqlite3* db, std::string_view table, const std::string& guid,
                         const std::string& stored_type, std::int64_t size, const std::string& hash,
                         std::int32_t referred, FileBlob& blob) {
  std::string sql;
  if (table == diary::kFilesTable) {
    sql = DecodeLiteral(kInsertFile);
  } else if (table == diary::kImportFilesTable) {
    sql = DecodeLiteral(kInsertImportFile);
  } else {
    return SQLITE_MISUSE;
  }
  // The statement is scoped inside the braces so its life ends before the blob is opened on the
  // new row.
  sqlite3_int64 rowid;
  {
    SqlStatement insert(db, sql);
    if (const int compiled = insert.compile_result(); compiled != SQLITE_OK) {
      return compiled;
    }
    insert.BindText(1, guid);
    insert.BindText(2, stored_type);
    insert.BindInt64(3, size);
    insert.BindText(4, hash);
    insert.BindInt(5, referred);
    // The same size reappears as the ZEROBLOB length, because incremental blob writes cannot grow
    // a blob and every later offset must fall inside it.
    insert.BindInt64(6, size);
    const int code = insert.StepRetryingBusy();
    // An insert that yields a row is not a normal insert outcome, so SQLITE_ROW is reported as
    // SQLITE_ERROR rather than passed up.
    if (code != SQLITE_DONE) return code == SQLITE_ROW ? SQLITE_ERROR : code;
    rowid = sqlite3_last_insert_rowid(db);
  }
  return blob.Open(db, rowid, /*writable=*/true, table);
}

}  // namespace

int InsertFileBlobFromMemory(sqlite3* db, const std::string& guid,
                             std::span<const std::uint8_t> content, const std::u16string& type,
                             std::int32_t referred, BlobWriteObserver* observer) {
  Md5 md5;
  md5.Update(content.data(), content.size());
  md5.Final();
  const auto size = static_cast<std::int64_t>(content.size());
  FileBlob blob;
  int code = InsertRowAndOpenBlob(db, diary::kFilesTable, guid, WideToOem(type), size,
                                  std::string(md5.hex_digest()), referred, blob);
  if (code != SQLITE_OK) return code;
  // Pieces 0 .. size / piece inclusive; the last one may be empty.
  const std::size_t pieces = content.size() / kBlobPieceSize;
  for (std::size_t i = 0; i <= pieces; ++i) {
    const std::size_t offset = i * kBlobPieceSize;
    const std::size_t length = std::min(kBlobPieceSize, content.size() - offset);
    code = sqlite3_blob_write(blob.get(), content.data() + offset, static_cast<int>(length),
                              static_cast<int>(offset));
    if (code != SQLITE_OK) break;
    // On a stop the loop leaves code at the last write's SQLITE_OK, so a cancelled copy returns
    // success.
    if (observer != nullptr && !observer->OnPieceWritten(static_cast<std::int64_t>(length))) {
      break;
    }
  }
  return code;
}

int InsertFileBlobFromFile(sqlite3* db, const std::string& guid, const std::u16string& type,
                           std::int64_t size, const std::string& hash, std::int32_t referred,
                           const std::string& path, BlobWriteObserver* observer) {
  return InsertFileBlobFromFile(db, diary::kFilesTable, guid, WideToOem(type), size, hash, referred,
                                path, observer);
}

int InsertFileBlobFromFile(sqlite3* db, std::string_view table, const std::string& guid,
                           const std::string& stored_type, std::int64_t size,
                           const std::string& hash, std::int32_t referred, const std::string& path,
                           BlobWriteObserver* observer) {
  // The source is opened before the insert, so a missing file returns early and leaves no row
  // behind.
  FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
  if (!file.valid()) return kBlobSourceNotOpened;
  FileBlob blob;
  int code = InsertRowAndOpenBlob(db, table, guid, stored_type, size, hash, referred, blob);
  if (code != SQLITE_OK) return code;
  std::array<std::uint8_t, kBlobPieceSize> piece{};
  std::int64_t offset = 0;
  for (;;) {
    std::size_t read = 0;
    // A read failure returns with the row already inserted and its blob only partly written.
    if (!file.Read(piece.data(), piece.size(), &read)) return SQLITE_IOERR_READ;
    // End of file shows as a zero-length read and is never written, so unlike the memory path no
    // empty piece reaches the observer.
    if (read == 0) break;
    // Offsets stay below 2^31: ZEROBLOB refuses anything larger.
    code = sqlite3_blob_write(blob.get(), piece.data(), static_cast<int>(read),
                              static_cast<int>(offset));
    // A file longer than the given size fails here, once a write would pass the end of the
    // zero-filled blob.
    if (code != SQLITE_OK) return code;
    offset += static_cast<std::int64_t>(read);
    if (observer != nullptr && !observer->OnPieceWritten(static_cast<std::int64_t>(read))) {
      // A stop returns before the final length check, so a copy cut short is not reported as a
      // short read.
      return SQLITE_OK;
    }
  }
  // A file that shrank since its size was taken would leave zeros stored.
  return offset == size ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

}  // namespace quorvane
