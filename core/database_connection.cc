#include "core/database_connection.h"

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/cipher/cipher_vfs.h"
#include "core/database_key.h"
#include "core/sql_functions.h"
#include "core/sql_statement.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kAutoVacuumFull("PRAGMA auto_vacuum = FULL;");
constexpr StoredLiteral kJournalModeWal("PRAGMA journal_mode = WAL;");
// A search scans every entry twice (its day pass, then the page's statement)
// and the analyses scan them again; with the engine's default cache of 2 MB
// each scan read every page from the file once more and, in an encrypted
// diary, decoded it once more. 128 MiB holds the entries of decades (twenty
// years of 1 KB entries take 30 MB); the engine takes the memory only as
// pages are read, and keeps them across transactions while no other
// connection writes.
constexpr StoredLiteral kDiaryCacheSize("PRAGMA cache_size = -131072;");
constexpr StoredLiteral kBegin("BEGIN TRANSACTION");
constexpr StoredLiteral kCommit("COMMIT TRANSACTION");
constexpr StoredLiteral kSelectVersion("SELECT version FROM settings");

// Diary connections of every page context of the process.
std::atomic<int> open_diary_connections{0};

// Every diary connection goes through the page-cipher VFS; an unregistered
// VFS makes the open fail rather than fall back to the default one.
const char* DiaryVfsName() {
  RegisterCipherVfs();
  return kCipherVfsName;
}

int KeyConnection(sqlite3* db, const SecretBytes& key) {
  return quorvane::sqlite3_key(db, key.data(), key.size());
}

int RekeyConnection(sqlite3* db, const SecretBytes& key) {
  return quorvane::sqlite3_rekey(db, key.data(), key.size());
}

// A path holding NUL would open the diary named by its part before the NUL.
sqlite3* OpenRaw(const std::string& path, int flags) {
  std::string plain;
  if (!ToSystemPath(path, &plain)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(plain.c_str(), &db, flags, DiaryVfsName()) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;

// True when "SELECT version FROM settings" yields a row on `db`.
bool SettingsHasRow(sqlite3* db) {
  SqlStatement statement(db, DecodeLiteral(kSelectVersion));
  if (!statement.ok() || statement.StepRetryingBusy() != SQLITE_ROW) return false;
  while (statement.StepRetryingBusy() == SQLITE_ROW) {
  }
  return true;
}

// A password whose key bytes come out empty (its first character's low
// byte is 0, as in U+4E00 or U+3000) would make a diary, or turn one into,
// a diary without encryption: such a password is refused where a diary
// gets its key. Existing diaries still open with it as before.
bool GivesNoKey(std::u16string_view password, const SecretBytes& key) {
  return !password.empty() && key.size() == 0;
}

bool IsNewFile(const std::string& path) { return GetFileSizeByPath(path) == 0; }

}  // namespace

sqlite3* OpenDiaryConnection(const std::string& path, const SecretBytes& key, bool create,
                             std::int32_t busy_timeout_ms) {
  sqlite3* db = OpenRaw(path, kOpenFlags | (create ? SQLITE_OPEN_CREATE : 0));
  if (db == nullptr) return nullptr;
  if (sqlite3_busy_timeout(db, busy_timeout_ms) != SQLITE_OK ||
      KeyConnection(db, key) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

bool SQLOpen(AppCore& core, const std::u16string& path, const std::u16string& cipher_text,
             bool create, std::int32_t busy_timeout_ms) {
  SecretBytes key;
  KeyBytesFromCipherText(cipher_text, key);
  const std::string utf8_path = WideToUtf8(path);
  if (create && GivesNoKey(cipher_text, key) && IsNewFile(utf8_path)) return false;
  if (core.GetDatabase(path) != nullptr) {
    // Already open: the password must still be the diary's.
    sqlite3* check = OpenDiaryConnection(utf8_path, key, false, busy_timeout_ms);
    if (check == nullptr) return false;
    sqlite3_close_v2(check);
    return true;
  }
  sqlite3* db = OpenDiaryConnection(utf8_path, key, create, busy_timeout_ms);
  if (db == nullptr) return false;
  key.Wipe();
  if ((create && !ExecSql(db, DecodeLiteral(kAutoVacuumFull))) ||
      !ExecSql(db, DecodeLiteral(kJournalModeWal)) ||
      !ExecSql(db, DecodeLiteral(kDiaryCacheSize)) || RegisterSqlFunctions(db) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  if (!core.AddDatabase(path, db)) {
    // Opened meanwhile by another thread of this context: keep that one.
    sqlite3_close_v2(db);
    return true;
  }
  ++open_diary_connections;
  return true;
}

bool SQLCreate(AppCore& core, const std::u16string& path, const std::u16string& cipher_text,
               const std::vector<SqlStatementObject>& statements, bool rollback_on_failure,
               std::int32_t busy_timeout_ms) {
  if (!SQLOpen(core, path, cipher_text, true, busy_timeout_ms)) return false;
  if (SQLExeStatement(core, path, statements, rollback_on_failure)) return true;
  SQLClose(core, path);
  return false;
}

bool SQLClose(AppCore& core, const std::u16string& path) {
  sqlite3* db = core.RemoveDatabase(path);
  if (db == nullptr) return true;
  // Under the mutex, so that a task inside a transaction on this connection
  // finishes it first.
  DatabaseLock lock(core);
  const bool closed = sqlite3_close_v2(db) == SQLITE_OK;
  --open_diary_connections;
  return closed;
}

bool SQLSetPassword(AppCore& core, const std::u16string& path, const std::u16string& password) {
  SecretBytes key;
  KeyBytesFromPassword(password, key);
  if (GivesNoKey(password, key)) return false;
  DatabaseLock lock(core);
  sqlite3* db = core.GetDatabaseLocked(path);
  return db != nullptr && RekeyConnection(db, key) == SQLITE_OK;
}

bool IsRightDatabasePassword(const std::u16string& path, const SecretBytes& key) {
  sqlite3* db = OpenDiaryConnection(WideToUtf8(path), key, false, 0);
  if (db == nullptr) return false;
  ExecSql(db, DecodeLiteral(kJournalModeWal));
  const bool began = ExecSql(db, DecodeLiteral(kBegin));
  const bool right = SettingsHasRow(db);
  if (began) ExecSql(db, DecodeLiteral(kCommit));
  sqlite3_close_v2(db);
  return right;
}

bool SQLIsRightPassword(AppCore& core, const std::u16string& path, const std::u16string& password) {
  SecretBytes key;
  KeyBytesFromPassword(password, key);
  DatabaseLock lock(core);
  return IsRightDatabasePassword(path, key);
}

bool SQLIsLocked(AppCore& core, const std::u16string& path) {
  DatabaseLock lock(core);
  sqlite3* db = OpenRaw(WideToUtf8(path), kOpenFlags);
  if (db == nullptr) return false;
  bool locked = false;
  if (ExecSql(db, DecodeLiteral(kBegin))) {
    {
      SqlStatement statement(db, DecodeLiteral(kSelectVersion));
      locked = !statement.ok();
      while (statement.ok() && statement.StepRetryingBusy() == SQLITE_ROW) {
      }
    }
    ExecSql(db, DecodeLiteral(kCommit));
  }
  sqlite3_close_v2(db);
  return locked;
}

bool SQLShutdown() {
  if (open_diary_connections.load() != 0) return false;
  return sqlite3_shutdown() == SQLITE_OK;
}

}  // namespace quorvane
