// Encrypted diaries on the stock SQLite engine: a VFS that encodes every
// page of a keyed database file, its WAL and its rollback journal in the page
// format of page_cipher.h, and the keying entry points.
//
// Usage: RegisterCipherVfs() once, open with
//   sqlite3_open_v2(path, &db, flags, kCipherVfsName)
// then quorvane::sqlite3_key(db, bytes, count) before any other statement.
// A count of 0 opens or creates a plain file. The VFS is never the default.
#ifndef VELMORA_CORE_CIPHER_CIPHER_VFS_H_
#define VELMORA_CORE_CIPHER_CIPHER_VFS_H_

#include <sqlite3.h>

namespace quorvane {

inline constexpr char kCipherVfsName[] = "velmora_cipher";

// Registers the VFS (not as the default). Safe to call from any thread, any
// number of times; returns SQLITE_OK or the engine's failure code.
int RegisterCipherVfs();

// Keys schema "main" (or `schema`, exact name; unknown names mean schema 0):
// 0 ok, 7 no memory, 21 bad URI parameter, 23 wrong key (or not encrypted in
// this format), 26 page 1 decodes but is not a database header, or the
// engine's code for locking and I/O failures.
int sqlite3_key(sqlite3* db, const void* key, int count);
int sqlite3_key_v2(sqlite3* db, const char* schema, const void* key, int count);

// Changes, adds (plain file) or removes (count 0) the encryption of a schema.
// Needs the only connection to the file and no open transaction: 5 when
// other connections hold it, 1 inside a transaction, 2 for a schema without
// a file.
int sqlite3_rekey(sqlite3* db, const void* key, int count);
int sqlite3_rekey_v2(sqlite3* db, const char* schema, const void* key, int count);

// Kept for callers of the older interface; does nothing.
void sqlite3_activate_see(const char* pass_phrase);

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_CIPHER_VFS_H_
