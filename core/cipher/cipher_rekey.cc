// Changing, adding and removing the key of a database file.
//
// The whole file is rebuilt by VACUUM in rollback-journal mode while pages
// are read with the old key and written with the new one. The journal keeps
// the old images under the old key, so a crash at any moment leaves a file
// that opens with the old key (the journal is played back) or, once the
// journal is gone, with the new one. In WAL mode a new page 1 would live only
// in the log until a checkpoint, so the log is checkpointed and left first
// and WAL mode restored afterwards.
#include <cstring>
#include <string>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane {
namespace {

using cipher_internal::CipherFile;
using cipher_internal::ExecOnSchema;
using cipher_internal::MainState;

std::string QueryText(sqlite3* db, const char* format, const char* schema) {
  std::string value;
  char* sql = sqlite3_mprintf(format, schema);
  sqlite3_stmt* stmt = nullptr;
  if (sql != nullptr && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text != nullptr) value = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(stmt);
  sqlite3_free(sql);
  return value;
}

int RekeyLocked(sqlite3* db, const char* schema, const void* key, int count) {
  CipherFile* f = cipher_internal::MainFileOf(db, schema);
  if (f == nullptr) {
    return sqlite3_db_filename(db, schema) != nullptr ? SQLITE_OK : SQLITE_INTERNAL;
  }
  if (count < 0) return SQLITE_MISUSE;
  if (count > 0 && key == nullptr) return SQLITE_NOMEM;
  if (sqlite3_get_autocommit(db) == 0) return SQLITE_ERROR;
  MainState* m = f->main;
  const bool encrypted = m->reader != nullptr;
  if (count == 0 && !encrypted) {
    m->SetPlain();
    return SQLITE_OK;
  }

  std::unique_ptr<PageCipher> fresh;
  if (count > 0) {
    fresh = pageCipherNew(static_cast<const uint8_t*>(key), count,
                          encrypted ? m->current.get() : nullptr);
    // Not derived any more: a new salt (unless one was given) and its header.
    fresh->flags &= ~kCipherKeyDerived;
    const char* name = f->name;
    const int rc = pageCipherParseUri(fresh.get(), [name](const char* p) {
      return sqlite3_uri_parameter(name, p);
    });
    if (rc != SQLITE_OK) return rc;
    pageCipherDeriveKey(fresh.get());
  }

  sqlite3_int64 size = 0;
  f->real->pMethods->xFileSize(f->real, &size);
  if (size == 0) {
    if (count == 0) {
      m->SetPlain();
      return SQLITE_OK;
    }
    fresh->page_size = 0;
    m->SetKeyed(std::move(fresh));
    int reserve = kPageReserve;
    return sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  }

  if (fresh != nullptr) {
    fresh->page_size = encrypted ? m->current->page_size
                                 : std::atoi(QueryText(db, "PRAGMA \"%w\".page_size", schema).c_str());
  }
  const std::string mode = QueryText(db, "PRAGMA \"%w\".journal_mode", schema);
  const bool was_wal = sqlite3_stricmp(mode.c_str(), "wal") == 0;
  if (was_wal) {
    // Leaving WAL mode checkpoints the log and needs the only connection.
    const std::string now = QueryText(db, "PRAGMA \"%w\".journal_mode = DELETE", schema);
    if (sqlite3_stricmp(now.c_str(), "delete") != 0) return SQLITE_BUSY;
  }

  PageCipher* old_writer = m->writer;
  if (fresh != nullptr) {
    m->next = std::move(fresh);
    m->writer = m->next.get();
  } else {
    m->writer = nullptr;
  }
  int reserve = m->writer != nullptr ? kPageReserve : 0;
  sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  int rc = ExecOnSchema(db, "VACUUM \"%w\"", schema);
  if (rc == SQLITE_OK) {
    if (m->next != nullptr) {
      std::unique_ptr<PageCipher> installed = std::move(m->next);
      m->SetKeyed(std::move(installed));
    } else {
      m->SetPlain();
    }
  } else {
    m->writer = old_writer;
    m->next.reset();
    m->restoring = false;
    reserve = encrypted ? kPageReserve : 0;
    sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  }
  if (was_wal) {
    const std::string back = QueryText(db, "PRAGMA \"%w\".journal_mode = WAL", schema);
    if (rc == SQLITE_OK && sqlite3_stricmp(back.c_str(), "wal") != 0) rc = SQLITE_BUSY;
  }
  return rc;
}

}  // namespace

int sqlite3_rekey(sqlite3* db, const void* key, int count) {
  return sqlite3_rekey_v2(db, "main", key, count);
}

int sqlite3_rekey_v2(sqlite3* db, const char* schema, const void* key, int count) {
  if (db == nullptr) return SQLITE_MISUSE;
  sqlite3_mutex_enter(sqlite3_db_mutex(db));
  const int rc = RekeyLocked(db, cipher_internal::SchemaName(db, schema), key, count);
  sqlite3_mutex_leave(sqlite3_db_mutex(db));
  return rc;
}

}  // namespace quorvane
