// Opening, creating, closing and re-keying the diaries of one page context,
// and the password and lock tests that use a connection of their own.
//
// Every diary connection goes through the page-cipher VFS, is serialized
// (SQLITE_OPEN_FULLMUTEX) so that tasks can use it from their threads between
// the page's transactions, and is switched to WAL journal mode. The map of
// AppCore holds a connection under the path exactly as the page wrote it.
#ifndef VELMORA_CORE_DATABASE_CONNECTION_H_
#define VELMORA_CORE_DATABASE_CONNECTION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/sql_write.h"

struct sqlite3;

namespace quorvane {

class AppCore;
class SecretBytes;

// A connection of its own to the diary at `path` (UTF-8): opened read-write
// (and created with `create`), given the busy timeout (0 or less: none) and
// keyed with `key` (no bytes: a plain file). A wrong key, a key for a plain
// file, no key for an encrypted one, or a file that is no database fail here.
// Null on any failure, leaving nothing open. The caller closes it with
// sqlite3_close_v2.
sqlite3* OpenDiaryConnection(const std::string& path, const SecretBytes& key, bool create,
                             std::int32_t busy_timeout_ms);

// Opens `path` into the map. The password is cipher text. A path that is
// already open only has its password checked (the open connection keeps its
// key and timeout). With `create` a missing file is created with auto-vacuum
// FULL. The SQL functions are registered on the new connection. True when the
// path is open afterwards.
bool SQLOpen(AppCore& core, const std::u16string& path, const std::u16string& cipher_text,
             bool create, std::int32_t busy_timeout_ms);

// SQLOpen with create, then the statements as SQLExeStatement runs them; when
// they fail the connection is closed and forgotten (the file stays) and the
// result is false.
bool SQLCreate(AppCore& core, const std::u16string& path, const std::u16string& cipher_text,
               const std::vector<SqlStatementObject>& statements, bool rollback_on_failure,
               std::int32_t busy_timeout_ms);

// Closes and forgets the connection of `path`. True when the path was not
// open or the close succeeded; the entry is forgotten either way.
bool SQLClose(AppCore& core, const std::u16string& path);

// Re-keys the open diary with the plain password (empty: removes the
// encryption). False when the path is not open or the re-key failed.
bool SQLSetPassword(AppCore& core, const std::u16string& path, const std::u16string& password);

// True when the diary opens with the key bytes and its settings table yields
// a row; leaves the file in WAL mode. Takes no lock: callers on a page context
// hold its database mutex (SQLIsRightPassword does).
bool IsRightDatabasePassword(const std::u16string& path, const SecretBytes& key);

// IsRightDatabasePassword for the plain password, under the database mutex.
bool SQLIsRightPassword(AppCore& core, const std::u16string& path, const std::u16string& password);

// True when the file opens without a key and a transaction begins, but
// "SELECT version FROM settings" does not compile: an encrypted or foreign
// file. Under the database mutex.
bool SQLIsLocked(AppCore& core, const std::u16string& path);

// Shuts the SQLite engine down, but only when no diary connection of the
// process is open: WebKit and the other pages of the web process share the
// engine. True when it was shut down.
bool SQLShutdown();

}  // namespace quorvane

#endif  // VELMORA_CORE_DATABASE_CONNECTION_H_
