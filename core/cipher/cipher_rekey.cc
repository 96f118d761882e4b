// Changing, adding and removing the key of a database file.
//
// The whole file is rebuilt by VACUUM in rollback-journal mode while pages
// are read with the old key and written with the new one. The journal keeps
// the old images under the old key, so a crash at any moment leaves a file
// that opens with the old key (the journal is played back) or, once the
// journal is gone, with the new one. In WAL mode a new page 1 would live only
// in the log until a checkpoint, so the log is checkpointed and left first
// and WAL mode restored afterwards.
//
// VACUUM never lowers the reserve, so removing the key instead copies the
// content into a plain file without reserved bytes and copies that file's
// pages back over the diary through the backup interface, under the same
// journal protection.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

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

int ExecText(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string Sql(const char* format, const char* a, const char* b = "", const char* c = "") {
  char* text = sqlite3_mprintf(format, a, b, c);
  std::string out = text != nullptr ? text : "";
  sqlite3_free(text);
  return out;
}

struct SchemaEntry {
  std::string type;
  std::string name;
  std::string sql;
  sqlite3_int64 rootpage;
};

std::vector<SchemaEntry> ReadSchema(sqlite3* db, const char* schema) {
  std::vector<SchemaEntry> entries;
  const std::string sql = Sql("SELECT type, name, sql, rootpage FROM \"%w\".sqlite_schema", schema);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = [stmt](int i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      entries.push_back({text(0), text(1), text(2), sqlite3_column_int64(stmt, 3)});
    }
  }
  sqlite3_finalize(stmt);
  return entries;
}

void RemoveFile(const std::string& path) {
  unlink(path.c_str());
  unlink((path + "-journal").c_str());
}

// Builds `copy_path` as a plain database without reserved bytes holding the
// schema's content, as the engine's VACUUM would (tables and indexes created,
// rows copied with their row ids, views and triggers copied last).
int BuildPlainCopy(sqlite3* db, const char* schema, const std::string& copy_path, int page_size) {
  RemoveFile(copy_path);
  const std::vector<SchemaEntry> entries = ReadSchema(db, schema);
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(copy_path.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           kCipherVfsName);
  if (rc == SQLITE_OK) {
    rc = ExecText(copy,
                  "PRAGMA page_size=" + std::to_string(page_size) +
                      "; PRAGMA auto_vacuum=" + QueryText(db, "PRAGMA \"%w\".auto_vacuum", schema) +
                      "; PRAGMA encoding='" + QueryText(db, "PRAGMA \"%w\".encoding", schema) +
                      "'; PRAGMA journal_mode=OFF; PRAGMA writable_schema=ON; BEGIN");
  }
  for (const char* type : {"table", "index"}) {
    for (const SchemaEntry& e : entries) {
      if (rc != SQLITE_OK) break;
      if (e.type != type || e.sql.empty() || e.rootpage <= 0 || e.name == "sqlite_sequence")
        continue;
      rc = ExecText(copy, e.sql);
    }
  }
  if (rc == SQLITE_OK) rc = ExecText(copy, "COMMIT; PRAGMA writable_schema=OFF");
  sqlite3_close_v2(copy);
  if (rc != SQLITE_OK) return rc;

  rc = ExecText(db, Sql("ATTACH %Q AS velmora_plain", copy_path.c_str()));
  if (rc != SQLITE_OK) return rc;
  rc = ExecText(db, "BEGIN");
  for (const SchemaEntry& e : ReadSchema(db, "velmora_plain")) {
    if (rc != SQLITE_OK) break;
    if (e.type != "table" || e.rootpage <= 0) continue;
    rc = ExecText(db, Sql("INSERT INTO velmora_plain.\"%w\" SELECT * FROM \"%w\".\"%w\"",
                          e.name.c_str(), schema, e.name.c_str()));
  }
  if (rc == SQLITE_OK) {
    rc = ExecText(db, Sql("PRAGMA writable_schema=ON; INSERT INTO velmora_plain.sqlite_schema "
                          "SELECT * FROM \"%w\".sqlite_schema WHERE type IN ('view', 'trigger') "
                          "OR (type = 'table' AND rootpage = 0); PRAGMA writable_schema=OFF",
                          schema));
  }
  if (rc == SQLITE_OK) {
    rc = ExecText(db, "PRAGMA velmora_plain.user_version=" +
                          QueryText(db, "PRAGMA \"%w\".user_version", schema) +
                          "; PRAGMA velmora_plain.application_id=" +
                          QueryText(db, "PRAGMA \"%w\".application_id", schema));
  }
  ExecText(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK");
  if (rc == SQLITE_OK && sqlite3_get_autocommit(db) == 0) rc = SQLITE_ERROR;
  ExecText(db, "DETACH velmora_plain");
  return rc;
}

// Copies every page of `copy_path` over the schema's file.
int CopyPagesBack(sqlite3* db, const char* schema, const std::string& copy_path) {
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(copy_path.c_str(), &copy, SQLITE_OPEN_READONLY, kCipherVfsName);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(db, schema, copy, "main");
    if (backup == nullptr) {
      rc = sqlite3_errcode(db);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  sqlite3_close_v2(copy);
  return rc;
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
    const int rc = pageCipherParseUri(
        fresh.get(), [name](const char* p) { return sqlite3_uri_parameter(name, p); });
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
    fresh->page_size = encrypted
                           ? m->current->page_size
                           : std::atoi(QueryText(db, "PRAGMA \"%w\".page_size", schema).c_str());
  }
  const std::string mode = QueryText(db, "PRAGMA \"%w\".journal_mode", schema);
  const bool was_wal = sqlite3_stricmp(mode.c_str(), "wal") == 0;
  if (was_wal) {
    // Leaving WAL mode checkpoints the log and needs the only connection.
    const std::string now = QueryText(db, "PRAGMA \"%w\".journal_mode = DELETE", schema);
    if (sqlite3_stricmp(now.c_str(), "delete") != 0) return SQLITE_BUSY;
  }

  // No playback is running here (no transaction is open); a journal kept
  // open since an earlier rollback must not send the new pages to the old key.
  m->restoring = false;
  PageCipher* old_writer = m->writer;
  if (fresh != nullptr) {
    m->next = std::move(fresh);
    m->writer = m->next.get();
  } else {
    m->writer = nullptr;
  }
  int rc = SQLITE_OK;
  int reserve = kPageReserve;
  if (m->writer != nullptr) {
    sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    rc = ExecOnSchema(db, "VACUUM \"%w\"", schema);
  } else {
    const std::string copy_path = std::string(f->name) + "-plain";
    rc = BuildPlainCopy(db, schema, copy_path, m->current->page_size);
    if (rc == SQLITE_OK) rc = CopyPagesBack(db, schema, copy_path);
    RemoveFile(copy_path);
  }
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
