// Storing a new file's content in the diary: the files row is inserted with a
// zero-filled blob of the final size, then the blob of that very row is
// filled in pieces of kBlobPieceSize bytes with incremental blob I/O, so no
// file is ever held whole in memory for the copy.
#ifndef VELMORA_CORE_FILE_BLOB_INSERT_H_
#define VELMORA_CORE_FILE_BLOB_INSERT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/win_error.h"

struct sqlite3;

namespace quorvane {

inline constexpr std::size_t kBlobPieceSize = 1024;

// The result of an insert whose source file cannot be opened.
inline constexpr int kBlobSourceNotOpened = kErrorOutOfMemory;

// Told of every piece written into a blob; answering false stops the writing
// at once with the result SQLITE_OK: a cancelled write, which its caller
// rolls back.
class BlobWriteObserver {
 public:
  virtual ~BlobWriteObserver() = default;
  virtual bool OnPieceWritten(std::int64_t bytes) = 0;
};

// Inserts a files row (guid, type, the content's size, its MD5, referred)
// and writes `content` into its blob. The type is stored in its OEM form.
// SQLITE_OK, or the engine's code of the step that failed: the insert
// itself (no blob is then touched), opening the blob or a write.
int InsertFileBlobFromMemory(sqlite3* db, const std::string& guid,
                             std::span<const std::uint8_t> content, const std::u16string& type,
                             std::int32_t referred, BlobWriteObserver* observer);

// Inserts a files row with the given size and hash and copies the file at
// `path` (UTF-8) into its blob. kBlobSourceNotOpened when the file cannot be
// opened; a file longer than `size` fails on the blob write, and one shorter
// than `size` (a blob left partly zero) with SQLITE_IOERR_SHORT_READ.
// `observer` may be null.
int InsertFileBlobFromFile(sqlite3* db, const std::string& guid, const std::u16string& type,
                           std::int64_t size, const std::string& hash, std::int32_t referred,
                           const std::string& path, BlobWriteObserver* observer);

// The same into `table`, diary::kFilesTable or diary::kImportFilesTable
// (SQLITE_MISUSE for any other), with the type stored as the given bytes.
int InsertFileBlobFromFile(sqlite3* db, std::string_view table, const std::string& guid,
                           const std::string& stored_type, std::int64_t size,
                           const std::string& hash, std::int32_t referred, const std::string& path,
                           BlobWriteObserver* observer);

}  // namespace quorvane

#endif  // VELMORA_CORE_FILE_BLOB_INSERT_H_
