/*
 * Maps the engine's "-wal" and "-journal" names to the cipher's own names, and decides which of
 * two files on disk a stock name stands for. FindLogFiles checks both names and, when both exist,
 * keeps the one the engine would play back or recover; ExistingLogName and TakeOverStockLog build
 * on it. TakeOverStockLog raises the diary's lock to EXCLUSIVE first, then TakeOverIfOurs judges
 * the stock-named log by its first frame or record and deletes, renames or refuses it.
 * NewEngineName and FreeEngineName go as a pair because the returned pointer sits four bytes into
 * its allocation.
 */
#include "core/cipher/cipher_log_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "core/cipher/cipher_logs.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {
namespace {

struct Suffixes {
  const char* stock;
  const char* cipher;
};

constexpr Suffixes kWalSuffixes = {"-wal", "-cipherwal"};
constexpr Suffixes kJournalSuffixes = {"-journal", "-cipherjournal"};

const Suffixes& SuffixesOf(LogKind kind) {
  return kind == LogKind::kWal ? kWalSuffixes : kJournalSuffixes;
}

// True only when the suffix is strictly shorter than the name, so a name that is just "-wal" is
// not a WAL name.
bool EndsWith(const char* name, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return length > n && std::memcmp(name + length - n, suffix, n) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Syncs the folder holding path so that a rename into it reaches the disk: "a/b-wal" syncs "a",
// "/b-wal" syncs "/", and a bare "b-wal" syncs the current folder.
bool SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

LogFormat Judge(const std::string& path, LogKind kind, PageCipher& cipher) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A log that cannot be opened is judged unknown, so it is refused rather than deleted.
  if (fd < 0) return LogFormat::kUnknown;
  const LogFormat format = kind == LogKind::kWal ? JudgeWal(fd, cipher) : JudgeJournal(fd, cipher);
  close(fd);
  return format;
}

// Under the EXCLUSIVE lock: nobody else reads or writes the diary or its logs.
// A log with nothing to lose is removed (it may hold clear images of the
// days before the diary had a key); one of ours is renamed.
int TakeOverIfOurs(MainState* m, const char* stock_name, const std::string& cipher_name,
                   LogKind kind) {
  const LogFiles files = FindLogFiles(stock_name, kind);
  if (files.ambiguous) return RefuseBothLogs(stock_name);
  // Nothing to do when the cipher's name already holds the log that counts, or no stock log
  // counts.
  if (files.cipher_exists || !files.stock_exists) return SQLITE_OK;
  PageCipher* cipher = m->reader != nullptr ? m->reader : m->writer;
  if (cipher == nullptr || cipher->page_size == 0)
    return SQLITE_OK;  // nothing encrypted to judge by
  switch (Judge(stock_name, kind, *cipher)) {
    case LogFormat::kNothingToLose:
      // The final 1 asks the base VFS to sync the folder after the delete.
      return BaseVfs()->xDelete(BaseVfs(), stock_name, 1);
    case LogFormat::kOurs:
      // If the rename succeeds but the folder sync fails, the log already stands under the
      // cipher's name while the open still fails with a write error.
      if (std::rename(stock_name, cipher_name.c_str()) != 0 || !SyncFolderOf(cipher_name)) {
        return SQLITE_IOERR_WRITE;
      }
      sqlite3_log(SQLITE_NOTICE, "%s: log taken over as %s", stock_name, cipher_name.c_str());
      return SQLITE_OK;
    case LogFormat::kCodecHooks:
      sqlite3_log(SQLITE_CANTOPEN,
                  "%s: log written with checksums over encrypted pages; open the diary once "
                  "with the program that wrote it so that it finishes the log",
                  stock_name);
      return SQLITE_CANTOPEN;
    case LogFormat::kUnknown:
      break;
  }
  sqlite3_log(SQLITE_CANTOPEN,
              "%s: a log this key cannot read (damaged, or under another key) lies beside an "
              "encrypted diary; left as it is",
              stock_name);
  return SQLITE_CANTOPEN;
}

}  // namespace

bool InForce(const std::string& path, LogKind kind) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool in_force = kind == LogKind::kWal ? WalInForce(fd) : JournalInForce(fd);
  close(fd);
  return in_force;
}

LogKind StockLogKind(const char* name) {
  if (name == nullptr) return LogKind::kNone;
  const size_t length = std::strlen(name);
  if (EndsWith(name, length, kWalSuffixes.stock)) return LogKind::kWal;
  if (EndsWith(name, length, kJournalSuffixes.stock)) return LogKind::kJournal;
  return LogKind::kNone;
}

// Precondition: stock_name ends with kind's stock suffix, as StockLogKind reports. That suffix is
// cut off and the cipher's appended, so "d.db-wal" becomes "d.db-cipherwal".
std::string CipherLogName(const char* stock_name, LogKind kind) {
  const Suffixes& s = SuffixesOf(kind);
  std::string name(stock_name, std::strlen(stock_name) - std::strlen(s.stock));
  return name + s.cipher;
}

LogFiles FindLogFiles(const char* stock_name, LogKind kind) {
  LogFiles files;
  files.cipher_name = CipherLogName(stock_name, kind);
  files.stock_exists = FileExists(stock_name);
  files.cipher_exists = FileExists(files.cipher_name);
  // Both exist: if only the stock one is in force it counts alone; if neither is, the cipher's
  // counts; if both are, both flags stay true and ambiguous is set.
  if (files.stock_exists && files.cipher_exists) {
    const bool stock_in_force = InForce(stock_name, kind);
    const bool cipher_in_force = InForce(files.cipher_name, kind);
    files.ambiguous = stock_in_force && cipher_in_force;
    if (!files.ambiguous) {
      files.stock_exists = stock_in_force;
      files.cipher_exists = !stock_in_force;
    }
  }
  return files;
}

std::string ExistingLogName(const std::string& stock_name, LogKind kind) {
  const LogFiles files = FindLogFiles(stock_name.c_str(), kind);
  return files.cipher_exists && !files.ambiguous ? files.cipher_name : stock_name;
}

int RefuseBothLogs(const char* stock_name) {
  sqlite3_log(SQLITE_CANTOPEN,
              "%s: this log and the encrypted one beside it would both be played back; move "
              "the one that does not belong away",
              stock_name);
  return SQLITE_CANTOPEN;
}

char* NewEngineName(const std::string& name) {
  // The name is copied at offset 4 into name.size()+8 zeroed bytes, so four zero bytes precede it
  // and four follow, the first of them ending the string.
  auto* buffer = new (std::nothrow) char[name.size() + 8];
  if (buffer == nullptr) return nullptr;
  std::memset(buffer, 0, name.size() + 8);
  std::memcpy(buffer + 4, name.data(), name.size());
  return buffer + 4;
}

void FreeEngineName(char* name) {
  // Steps back over the four leading bytes to the start of NewEngineName's allocation; null is
  // ignored.
  if (name != nullptr) delete[](name - 4);
}

int TakeOverStockLog(CipherFile* owner, const char* stock_name, const std::string& cipher_name,
                     LogKind kind) {
  sqlite3_file* db = owner->real;
  const int held = owner->lock_level;
  int rc = SQLITE_OK;
  // SHARED is taken before EXCLUSIVE is asked for, the order in which the engine's lock methods
  // are called.
  if (held < SQLITE_LOCK_SHARED) rc = db->pMethods->xLock(db, SQLITE_LOCK_SHARED);
  if (rc == SQLITE_OK && held < SQLITE_LOCK_EXCLUSIVE) {
    rc = db->pMethods->xLock(db, SQLITE_LOCK_EXCLUSIVE);
  }
  if (rc == SQLITE_OK) {
    rc = TakeOverIfOurs(owner->main, stock_name, cipher_name, kind);
  } else {
    // Any lock failure, whatever its code, is reported as SQLITE_BUSY, and no file is touched.
    sqlite3_log(SQLITE_BUSY,
                "%s: a log under the engine's name is taken over only while no other "
                "connection has the diary open",
                stock_name);
    rc = SQLITE_BUSY;
  }
  // Drops back to the level held on entry, so a caller that held nothing holds nothing again; only
  // a caller that already held EXCLUSIVE keeps it.
  if (held < SQLITE_LOCK_EXCLUSIVE) db->pMethods->xUnlock(db, held);
  return rc;
}

}  // namespace quorvane::cipher_internal
