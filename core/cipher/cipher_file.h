// Internal to the cipher VFS: the file objects it hands the engine and the
// key state of a database file.
#ifndef VELMORA_CORE_CIPHER_CIPHER_FILE_H_
#define VELMORA_CORE_CIPHER_CIPHER_FILE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cipher/cipher_wal_restart_guard.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {

enum class FileKind { kMain, kWal, kJournal, kTemp, kOther };

// Key state of one database file of one connection.
//   plain: reader = writer = null
//   keyed: reader = writer = current
//   re-key: reader = current (or null when adding a key), writer = next (or
//   null when removing the key)
struct MainState {
  std::unique_ptr<PageCipher> current;
  std::unique_ptr<PageCipher> next;
  PageCipher* reader = nullptr;
  PageCipher* writer = nullptr;
  // Set while the engine copies journalled images back into the file: they
  // belong to the key the file is read with.
  bool restoring = false;
  // The page size the engine was told in the header of a new file (it keeps
  // it for good), 0 when it read no such header.
  int announced_page_size = 0;
  std::vector<uint8_t> buffer;   // encoded images are built here
  std::vector<uint8_t> scratch;  // whole pages behind partial reads
  // The last page read from the WAL, as stored and as handed out: a
  // checkpoint writes that same page into the file next, which then takes
  // the stored image as it is instead of encoding it again.
  uint32_t wal_page_number = 0;
  const void* wal_page_buffer = nullptr;
  std::vector<uint8_t> wal_page_stored;
  std::vector<uint8_t> wal_page_clear;
  // Whether this connection has looked past the file's end yet.
  bool end_checked = false;

  bool encrypted() const { return reader != nullptr || writer != nullptr; }
  int PageSize() const;
  void SetPlain();
  void SetKeyed(std::unique_ptr<PageCipher> cipher);
};

struct CipherFile {
  sqlite3_file base;   // must stay first: the engine sees this
  sqlite3_file* real;  // the wrapped file of the underlying VFS
  FileKind kind;
  const char* name;   // the engine's name
  char* mapped_name;  // the cipher's log name the file was opened under, else null
  MainState* main;    // kMain: the file's own state
  CipherFile* owner;  // kWal, kJournal: the main file of the same pager, if any
  // kWal: a frame's page written in two pieces (split at a sync point).
  std::vector<uint8_t>* assembly;
  int64_t assembly_offset;
  int assembly_filled;
  // kWal, kJournal: the last frame header or page number written.
  int64_t last_number_offset;
  uint32_t last_number;
  // kWal: while the engine recovers the log, the offset of the frame it
  // reads next (-1: not following a recovery).
  int64_t recovery_next;
  // kJournal, during playback: the offset of the segment header read last
  // and its checksum seed, and the offset of the checksum of a record whose
  // image did not authenticate (-1: none).
  int64_t segment_at;
  uint32_t segment_checksum_init;
  int64_t failed_checksum_at;
  // kTemp: private key of a temporary file.
  uint8_t temp_key[32];
  // kMain: the lock this connection holds on the file.
  int lock_level;
  // kMain: what it holds of the WAL's checkpoint lock.
  WalRestartGuard restart_guard;
};

sqlite3_vfs* BaseVfs();

inline int RealRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off) {
  return f->real->pMethods->xRead(f->real, buf, amt, off);
}
inline int RealWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off) {
  return f->real->pMethods->xWrite(f->real, buf, amt, off);
}
// The size of the stored file, -1 when it cannot be read.
inline sqlite3_int64 RealSize(CipherFile* f) {
  sqlite3_int64 size = 0;
  if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK) return -1;
  return size;
}

// Page transforms shared by the file kinds (cipher_main_file.cc).
bool DecodeWith(PageCipher& cipher, uint8_t* page, uint32_t pgno);
int DecodeStoredPage(MainState* m, uint8_t* page, uint32_t pgno);
void EnsurePageSize(MainState* m, int size);
// False for a page 1 that declares fewer reserved bytes than nonce and tag
// need: the engine would fill that room with content, which encoding the
// page overwrites.
bool LeavesRoomForNonceAndTag(const uint8_t* page, uint32_t pgno);
uint8_t* EncodeBuffer(MainState* m, int size);

// Reads and writes of each file kind.
int MainRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off);
int MainWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off);
int WalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off);
int WalWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off);
int JournalRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off);
int JournalWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off);
int TempRead(CipherFile* f, void* buf, int amt, sqlite3_int64 off);
int TempWrite(CipherFile* f, const void* buf, int amt, sqlite3_int64 off);

// Cuts what lies past the end of a diary in rollback mode that no journal
// or log is in force for, and syncs the cut, when this connection can take
// an EXCLUSIVE lock at once (cipher_main_file.cc). Such pages are left when
// a crash comes between a transaction's end and the truncation the engine
// makes after it; after a key change they are under the old key.
void CutPastTheEnd(CipherFile* f);

// Keys a main file from the "key"/"hexkey" parameters of its URI name as it
// opens (cipher_keying.cc).
int KeyFromUri(CipherFile* f);

// Handles the key pragmas of a main file: SQLITE_NOTFOUND for any other.
int KeyPragma(CipherFile* f, char** args);

// The main file of a schema of `db` when it was opened through the cipher VFS.
CipherFile* MainFileOf(sqlite3* db, const char* schema);

// The page 1 the engine reads first when it opens the file with the
// password of `cipher` (cipher_page_one.cc): the newest one of the commits
// that recovering a WAL keeps, else the one a hot journal restores, else
// the file's own. kEmpty: the engine will find the file empty (it is, or a
// journal empties it). kFound: the image as stored, which the password
// opens; `cipher` then holds the key for that image's salt and its page
// size. kRefused: the password does not open what the engine will read. A
// cipher whose key is derived already is judged as it is.
struct PageOne {
  enum State { kEmpty, kFound, kRefused } state = kRefused;
  std::vector<uint8_t> stored;
};
PageOne PageOneFor(CipherFile* file, PageCipher& cipher);

// Installs `cipher` on a main file after checking it against the page 1 the
// engine will read: 0, 23 (cipher dropped, file left plain) or 26 (cipher
// kept). `*empty` tells whether the engine will find the file empty; such a
// file takes its page size from the first page the engine writes.
int InstallCipher(CipherFile* file, std::unique_ptr<PageCipher> cipher, bool* empty = nullptr);

// True when page 1 as stored (a hot journal's, else the file's) does not
// start with the engine's header.
bool LooksEncrypted(CipherFile* file);

// The schema with exactly this name, else "main".
const char* SchemaName(sqlite3* db, const char* schema);

// Runs `format` (one %w or %q for the schema name) on the connection.
int ExecOnSchema(sqlite3* db, const char* format, const char* schema);

// Drops cached pages and makes the engine read page 1 (running any journal
// rollback or log recovery) with the key now installed.
int EngineReadsPage1(sqlite3* db, const char* schema);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_FILE_H_
