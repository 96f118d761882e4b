/*
 * Streams the blob of one files row to a descriptor through a connection opened only for this
 * call, inside one BEGIN/COMMIT pair. ReadStoredFileBlobs drives the reader's callbacks: the first
 * row is read, each piece goes to WriteFully, and the end of the row marks it copied.
 */
#include "core/stored_file_copy.h"

#include <errno.h>
#include <sqlite3.h>
#include <unistd.h>

#include "common/stored_literal.h"
#include "core/database_connection.h"
#include "core/database_key.h"
#include "core/stored_file_blobs.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectByGuid("SELECT rowid, type, blob FROM files WHERE guid=?;");
constexpr StoredLiteral kBegin("BEGIN;");
constexpr StoredLiteral kCommit("COMMIT;");
constexpr std::int32_t kBusyTimeoutMs = 10000;

// Loops until every byte is out, since write may take fewer bytes than asked. EINTR retries; an
// error or a zero return fails, as it does for fd -1.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool CopyStoredFileToDescriptor(const std::string& path, std::u16string_view cipher_text,
                                const std::string& guid, int fd) {
  sqlite3* db = nullptr;
  {
    // The key lives only in this block, so it is gone before any row is read.
    SecretBytes key;
    KeyBytesFromCipherText(cipher_text, key);
    db = OpenDiaryConnection(path, key, false, kBusyTimeoutMs);
  }
  if (db == nullptr) return false;

  bool copied = false;
  if (sqlite3_exec(db, DecodeLiteral(kBegin).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    StoredFileReader reader;
    // The first row is the file; a guid is unique in practice.
    reader.begin_row = [&copied](sqlite3_stmt*) {
      // Any row after the first copied one is stopped, not written.
      return copied ? StoredFileRowAction::kStop : StoredFileRowAction::kRead;
    };
    reader.piece = [fd](const std::uint8_t* data, std::size_t size, std::uint64_t, std::uint64_t) {
      return WriteFully(fd, data, size);
    };
    reader.end_row = [&copied] {
      copied = true;
      return true;
    };
    const StoredFileReadResult read =
        ReadStoredFileBlobs(db, DecodeLiteral(kSelectByGuid), guid, reader);
    // All three must hold: the row reached its end, it was the only row counted, and the read
    // ended on DONE or ROW.
    copied = copied && read.rows == 1 && (read.code == SQLITE_DONE || read.code == SQLITE_ROW);
    // Committed even after a failure, which ends the read transaction before the close.
    sqlite3_exec(db, DecodeLiteral(kCommit).c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return copied;
}

}  // namespace quorvane
