// Changing, adding and removing the key of a database file.
//
// The whole file is rebuilt by VACUUM under a rollback journal while pages
// are read with the old key and written with the new one. The journal keeps
// the old images under the old key, so a crash at any moment leaves a file
// that opens with the old key (the journal is played back) or, once the
// journal is gone, with the new one. The rebuild runs in DELETE mode at
// synchronous EXTRA whatever the diary's own settings: the journal is synced
// as FULL requires and its removal reaches the disk before the call returns,
// a WAL (which would keep the new page 1 apart until a checkpoint) is
// checkpointed and left first, and a persisted journal, which would keep
// old images, is removed. The file is synced once more at the end, because
// the engine truncates a shrunk file only after the journal is gone: until
// then the pages past the new end are still under the old key. The diary's
// own settings are put back afterwards.
//
// VACUUM never lowers the reserve, so removing the key instead copies the
// content into a temporary plain database without reserved bytes (a file
// only this connection sees, scrambled on disk by this VFS and removed as
// soon as it is closed: no clear copy ever lies beside the diary) and
// copies its pages back over the diary through the backup interface, under
// the same journal protection.
#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane {
namespace {

using cipher_internal::CipherFile;
using cipher_internal::ExecOnSchema;
using cipher_internal::MainState;

std::string QueryText(sqlite3* db, const std::string& sql) {
  std::string value;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text != nullptr) value = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(stmt);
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

// The first column of the first row of `format` run with the schema name.
std::string QueryText(sqlite3* db, const char* format, const char* schema) {
  return QueryText(db, Sql(format, schema));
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

// Copies the rows of every table of the copy from the diary's table of the
// same name, as the engine's VACUUM does, values as they are.
int CopyRows(sqlite3* db, const char* schema, sqlite3* copy) {
  int rc = SQLITE_OK;
  for (const SchemaEntry& e : ReadSchema(copy, "main")) {
    if (rc != SQLITE_OK) break;
    if (e.type != "table" || e.rootpage <= 0) continue;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    rc = sqlite3_prepare_v2(db, Sql("SELECT * FROM \"%w\".\"%w\"", schema, e.name.c_str()).c_str(),
                            -1, &read, nullptr);
    std::string insert = Sql("INSERT INTO main.\"%w\" VALUES(", e.name.c_str());
    for (int i = 0; rc == SQLITE_OK && i < sqlite3_column_count(read); ++i) {
      insert += i == 0 ? "?" : ",?";
    }
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(copy, (insert + ")").c_str(), -1, &write, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(read); ++i) {
        sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
      }
      rc = sqlite3_step(write) == SQLITE_DONE ? sqlite3_reset(write) : sqlite3_errcode(copy);
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(read);
    sqlite3_finalize(write);
  }
  return rc;
}

// Copies the schema rows that hold no pages (views, triggers, virtual
// tables) as they are.
int CopySchemaRows(sqlite3* db, const char* schema, sqlite3* copy) {
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  int rc = sqlite3_prepare_v2(
      db,
      Sql("SELECT type, name, tbl_name, rootpage, sql FROM \"%w\".sqlite_schema WHERE type IN "
          "('view', 'trigger') OR (type = 'table' AND rootpage = 0)",
          schema)
          .c_str(),
      -1, &read, nullptr);
  if (rc == SQLITE_OK) rc = ExecText(copy, "PRAGMA writable_schema=ON");
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(copy, "INSERT INTO main.sqlite_schema VALUES(?,?,?,?,?)", -1, &write,
                            nullptr);
  }
  while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
    for (int i = 0; i < 5; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
    rc = sqlite3_step(write) == SQLITE_DONE ? sqlite3_reset(write) : sqlite3_errcode(copy);
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  const int off = ExecText(copy, "PRAGMA writable_schema=OFF");
  return rc != SQLITE_OK ? rc : off;
}

// Builds in `copy` (a temporary database) a plain database without reserved
// bytes holding the schema's content, as the engine's VACUUM would: tables
// and indexes created, rows copied, views and triggers copied last.
int BuildPlainCopy(sqlite3* db, const char* schema, sqlite3* copy, int page_size) {
  const std::vector<SchemaEntry> entries = ReadSchema(db, schema);
  int rc = ExecText(
      copy, "PRAGMA page_size=" + std::to_string(page_size) +
                "; PRAGMA auto_vacuum=" + QueryText(db, "PRAGMA \"%w\".auto_vacuum", schema) +
                "; PRAGMA encoding='" + QueryText(db, "PRAGMA \"%w\".encoding", schema) +
                "'; PRAGMA journal_mode=OFF; BEGIN");
  for (const char* type : {"table", "index"}) {
    for (const SchemaEntry& e : entries) {
      if (rc != SQLITE_OK) break;
      if (e.type != type || e.sql.empty() || e.rootpage <= 0 || e.name == "sqlite_sequence")
        continue;
      rc = ExecText(copy, e.sql);
    }
  }
  // One read transaction on the diary for every row.
  if (rc == SQLITE_OK) rc = ExecText(db, "BEGIN");
  if (rc == SQLITE_OK) {
    rc = CopyRows(db, schema, copy);
    ExecText(db, "COMMIT");
  }
  if (rc == SQLITE_OK) rc = CopySchemaRows(db, schema, copy);
  if (rc == SQLITE_OK) {
    rc = ExecText(copy,
                  "PRAGMA user_version=" + QueryText(db, "PRAGMA \"%w\".user_version", schema) +
                      "; PRAGMA application_id=" +
                      QueryText(db, "PRAGMA \"%w\".application_id", schema) + "; COMMIT");
  }
  if (rc != SQLITE_OK) ExecText(copy, "ROLLBACK");
  return rc;
}

// Copies every page of `copy` over the schema's file.
int CopyPagesBack(sqlite3* db, const char* schema, sqlite3* copy) {
  sqlite3_backup* backup = sqlite3_backup_init(db, schema, copy, "main");
  if (backup == nullptr) return sqlite3_errcode(db);
  const int rc = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  return rc == SQLITE_DONE ? finished : rc;
}

// Copies the content into a temporary plain database, then its pages back.
int RemoveKey(sqlite3* db, const char* schema, int page_size) {
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2("", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kCipherVfsName);
  if (rc == SQLITE_OK) rc = BuildPlainCopy(db, schema, copy, page_size);
  if (rc == SQLITE_OK) rc = CopyPagesBack(db, schema, copy);
  sqlite3_close_v2(copy);
  return rc;
}

// The journal mode and synchronous setting the rebuild runs under, and the
// diary's own, put back when it is done.
class RebuildSettings {
 public:
  RebuildSettings(sqlite3* db, const char* schema) : db_(db), schema_(schema) {
    mode_ = QueryText(db, "PRAGMA \"%w\".journal_mode", schema);
    synchronous_ = QueryText(db, "PRAGMA \"%w\".synchronous", schema);
  }

  // Leaving WAL mode checkpoints the log and needs the only connection.
  int Enter() {
    if (sqlite3_stricmp(mode_.c_str(), "delete") != 0 &&
        sqlite3_stricmp(QueryText(db_, "PRAGMA \"%w\".journal_mode = DELETE", schema_).c_str(),
                        "delete") != 0) {
      return SQLITE_BUSY;
    }
    return ExecOnSchema(db_, "PRAGMA \"%w\".synchronous = EXTRA", schema_);
  }

  int Leave() {
    const int rc =
        ExecText(db_, Sql("PRAGMA \"%w\".synchronous = %s", schema_, synchronous_.c_str()));
    if (sqlite3_stricmp(mode_.c_str(), "delete") == 0) return rc;
    const std::string back =
        QueryText(db_, Sql("PRAGMA \"%w\".journal_mode = %s", schema_, mode_.c_str()));
    return sqlite3_stricmp(back.c_str(), mode_.c_str()) == 0 ? rc : SQLITE_BUSY;
  }

 private:
  sqlite3* db_;
  const char* schema_;
  std::string mode_;
  std::string synchronous_;
};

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
  RebuildSettings settings(db, schema);
  int rc = settings.Enter();
  if (rc != SQLITE_OK) {
    settings.Leave();
    return rc;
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
  if (m->writer != nullptr) {
    int reserve = kPageReserve;
    sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    rc = ExecOnSchema(db, "VACUUM \"%w\"", schema);
  } else {
    rc = RemoveKey(db, schema, m->current->page_size);
  }
  if (rc == SQLITE_OK) {
    // The shrinking truncation the engine made after removing the journal.
    cipher_internal::DurableStep();
    rc = f->real->pMethods->xSync(f->real, SQLITE_SYNC_FULL);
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
  const int left = settings.Leave();
  return rc != SQLITE_OK ? rc : left;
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
