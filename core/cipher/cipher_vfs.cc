#include "core/cipher/cipher_vfs.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_log_names.h"
#include "core/cipher/cipher_random.h"
#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/sqlite_api.h"
#include "core/cipher/vfs_layer.h"

namespace quorvane {
namespace cipher_internal {
namespace {

sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;
std::atomic<DurableStepHook> g_step_hook{nullptr};

// A change to a file that outlives the process: the test seam's step.
void DurableStepOf(const CipherFile* f) {
  if (f->kind != FileKind::kTemp) DurableStep();
}

// Main files by the file-name pointer the pager hands to xOpen; the pager's
// journal and WAL names lead back to that same pointer.
std::mutex& RegistryMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::unordered_map<const char*, CipherFile*>& Registry() {
  static auto* r = new std::unordered_map<const char*, CipherFile*>;
  return *r;
}

static_assert(offsetof(CipherFile, real) == offsetof(LayerFile, real));
CipherFile* AsCipher(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f); }

// ---- the io methods ------------------------------------------------------

int xClose(sqlite3_file* file) {
  CipherFile* f = AsCipher(file);
  if (f->kind == FileKind::kMain) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(f->name);
  }
  if (f->kind == FileKind::kJournal && f->owner != nullptr && f->owner->main != nullptr) {
    f->owner->main->restoring = false;
  }
  int rc = f->real->pMethods != nullptr ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  FreeEngineName(f->mapped_name);  // the unix layer kept the pointer until now
  f->mapped_name = nullptr;
  delete f->main;
  delete f->assembly;
  WipeBytes(f->temp_key, sizeof(f->temp_key));
  return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
  CipherFile* f = AsCipher(file);
  switch (f->kind) {
    case FileKind::kMain:
      return MainRead(f, buf, amt, off);
    case FileKind::kWal:
      return WalRead(f, buf, amt, off);
    case FileKind::kJournal:
      return JournalRead(f, buf, amt, off);
    case FileKind::kTemp:
      return TempRead(f, buf, amt, off);
    case FileKind::kOther:
      break;
  }
  return RealRead(f, buf, amt, off);
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
  CipherFile* f = AsCipher(file);
  DurableStepOf(f);
  switch (f->kind) {
    case FileKind::kMain:
      return MainWrite(f, buf, amt, off);
    case FileKind::kWal:
      return WalWrite(f, buf, amt, off);
    case FileKind::kJournal:
      return JournalWrite(f, buf, amt, off);
    case FileKind::kTemp:
      return TempWrite(f, buf, amt, off);
    case FileKind::kOther:
      break;
  }
  return RealWrite(f, buf, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
  CipherFile* f = AsCipher(file);
  DurableStepOf(f);
  if (f->kind == FileKind::kJournal && f->owner != nullptr && f->owner->main != nullptr) {
    f->owner->main->restoring = false;
  }
  return f->real->pMethods->xTruncate(f->real, size);
}
int xSync(sqlite3_file* file, int flags) {
  DurableStepOf(AsCipher(file));
  return AsCipher(file)->real->pMethods->xSync(AsCipher(file)->real, flags);
}
int xLock(sqlite3_file* file, int level) {
  CipherFile* f = AsCipher(file);
  const int rc = f->real->pMethods->xLock(f->real, level);
  if (rc == SQLITE_OK && level > f->lock_level) f->lock_level = level;
  return rc;
}
int xUnlock(sqlite3_file* file, int level) {
  CipherFile* f = AsCipher(file);
  // The first read of the file, recoveries included, is done.
  if (f->kind == FileKind::kMain && level == SQLITE_LOCK_NONE) CutPastTheEnd(f);
  const int rc = f->real->pMethods->xUnlock(f->real, level);
  if (rc == SQLITE_OK) f->lock_level = level;
  return rc;
}

// Every shared-memory lock of a diary's WAL is asked of its main file.
int xShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return GuardedShmLock(AsCipher(file)->restart_guard, file, offset, n, flags);
}

bool EqualsNoCase(const char* a, const char* b) {
  return a != nullptr && sqlite3_stricmp(a, b) == 0;
}

// "PRAGMA page_size=N" on an encrypted file. Once the file has pages its
// size is the cipher's: the pragma must not make VACUUM rebuild it at
// another size. A new file keyed by its name has told the engine its page
// size already, which the engine then keeps: any other size is refused.
int PageSizePragma(CipherFile* f, char** args) {
  if (RealSize(f) > 0) return SQLITE_OK;
  const int announced = f->main->announced_page_size;
  if (announced == 0) return SQLITE_NOTFOUND;  // the engine sets it as usual
  if (std::atoi(args[2]) == announced) return SQLITE_OK;
  args[0] = sqlite3_mprintf(
      "the page size of a new encrypted file is fixed when it opens "
      "(%d here): give it in the name, file:NAME?vfs=%s&key=...&page_size=N",
      announced, kCipherVfsName);
  return SQLITE_ERROR;
}

int xFileControl(sqlite3_file* file, int op, void* arg) {
  CipherFile* f = AsCipher(file);
  if (op == SQLITE_FCNTL_PRAGMA && f->kind == FileKind::kMain) {
    const int rc = KeyPragma(f, static_cast<char**>(arg));
    if (rc != SQLITE_NOTFOUND) return rc;
  }
  if (op == SQLITE_FCNTL_PRAGMA && f->kind == FileKind::kMain && f->main->encrypted()) {
    char** args = static_cast<char**>(arg);
    if (EqualsNoCase(args[1], "page_size") && args[2] != nullptr) {
      return PageSizePragma(f, args);
    }
  }
  if (op == SQLITE_FCNTL_VFSNAME) {
    char** out = static_cast<char**>(arg);
    int rc = f->real->pMethods->xFileControl(f->real, op, arg);
    if (rc == SQLITE_OK && *out != nullptr) {
      char* joined = sqlite3_mprintf("%s/%z", kCipherVfsName, *out);
      *out = joined;
    } else {
      *out = sqlite3_mprintf("%s", kCipherVfsName);
      rc = SQLITE_OK;
    }
    return rc;
  }
  return f->real->pMethods->xFileControl(f->real, op, arg);
}

// Version 2 (no memory mapping), so the engine never sees a stored page.
const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = PassThroughFileMethods();
  methods.xClose = xClose;
  methods.xRead = xRead;
  methods.xWrite = xWrite;
  methods.xTruncate = xTruncate;
  methods.xSync = xSync;
  methods.xLock = xLock;
  methods.xUnlock = xUnlock;
  methods.xShmLock = xShmLock;
  methods.xFileControl = xFileControl;
  return methods;
}();

// Earlier builds removed a key through a clear copy of the whole diary,
// "<diary>-plain", beside it; one a crash left there is removed for good.
void RemoveClearCopy(const char* name) {
  for (const char* suffix : {"-plain-journal", "-plain"}) {
    const std::string copy = std::string(name) + suffix;
    int exists = 0;
    if (g_base->xAccess(g_base, copy.c_str(), SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK &&
        exists) {
      DurableStep();
      g_base->xDelete(g_base, copy.c_str(), 1);
    }
  }
}

FileKind KindOf(const char* name, int flags) {
  if (flags & SQLITE_OPEN_MAIN_DB)
    return name != nullptr && *name != 0 ? FileKind::kMain : FileKind::kTemp;
  if (flags & SQLITE_OPEN_WAL) return FileKind::kWal;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return FileKind::kJournal;
  if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
               SQLITE_OPEN_TRANSIENT_DB)) {
    return FileKind::kTemp;
  }
  return name == nullptr ? FileKind::kTemp : FileKind::kOther;
}

// Whether a log the engine is about to create will hold encrypted images:
// a journal saves pages as the file is read, a WAL takes them as written.
bool HoldsEncryptedImages(const CipherFile* owner, LogKind log) {
  if (owner == nullptr || owner->main == nullptr) return false;
  return log == LogKind::kWal ? owner->main->writer != nullptr : owner->main->reader != nullptr;
}

// Picks the file behind a log name: the cipher's name when that file exists,
// else the stock one; a new log, or a stock one this program wrote earlier,
// goes under the cipher's name when it holds encrypted images. Sets
// `mapped` (null: the stock name).
int ChooseLogFile(CipherFile* f, const char* name, LogKind log, char** mapped) {
  *mapped = nullptr;
  const LogFiles files = FindLogFiles(name, log);
  if (files.ambiguous) return RefuseBothLogs(name);
  bool use_cipher = files.cipher_exists;
  if (!use_cipher && HoldsEncryptedImages(f->owner, log)) {
    if (files.stock_exists) {
      const int rc = TakeOverStockLog(f->owner, name, files.cipher_name, log);
      if (rc != SQLITE_OK) return rc;
    }
    use_cipher = true;
  }
  if (!use_cipher) return SQLITE_OK;
  *mapped = NewEngineName(files.cipher_name);
  return *mapped != nullptr ? SQLITE_OK : SQLITE_NOMEM;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  CipherFile* f = AsCipher(file);
  std::memset(f, 0, sizeof(CipherFile));
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(CipherFile));
  f->kind = KindOf(name, flags);
  f->name = name;
  f->assembly_offset = -1;
  f->last_number_offset = -1;
  f->recovery_next = -1;
  f->segment_at = -1;
  f->failed_checksum_at = -1;
  if (f->kind == FileKind::kWal || f->kind == FileKind::kJournal) {
    // Only the pager's own names carry the diary's name before them.
    const char* db_name = sqlite3_filename_database(name);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(db_name);
    if (it != Registry().end()) f->owner = it->second;
  }
  if (f->owner != nullptr && !f->owner->main->encrypted() && LooksEncrypted(f->owner)) {
    // Without the key the log's checksums cannot be checked: recovering or
    // rolling it back would throw committed pages away.
    return SQLITE_NOTADB;
  }
  const LogKind log = f->kind == FileKind::kMain || f->kind == FileKind::kTemp ? LogKind::kNone
                                                                               : StockLogKind(name);
  if (log != LogKind::kNone) {
    const int rc = ChooseLogFile(f, name, log, &f->mapped_name);
    if (rc != SQLITE_OK) return rc;
  }
  if (f->kind == FileKind::kTemp) cipherRandomBytes(f->temp_key, sizeof(f->temp_key));
  int rc = g_base->xOpen(g_base, f->mapped_name != nullptr ? f->mapped_name : name, f->real, flags,
                         out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
    f->real->pMethods = nullptr;
    FreeEngineName(f->mapped_name);
    f->mapped_name = nullptr;
    return rc;
  }
  f->base.pMethods = &kMethods;
  if (f->kind == FileKind::kMain) {
    f->main = new (std::nothrow) MainState();
    if (f->main == nullptr) {
      xClose(file);
      f->base.pMethods = nullptr;
      return SQLITE_NOMEM;
    }
    {
      std::lock_guard<std::mutex> lock(RegistryMutex());
      Registry()[name] = f;
    }
    RemoveClearCopy(name);
    rc = KeyFromUri(f);
  }
  if (rc != SQLITE_OK) {
    xClose(file);
    f->base.pMethods = nullptr;
  }
  return rc;
}

// Deleting and probing a log name act on the file xOpen would open.
int xDelete(sqlite3_vfs*, const char* name, int sync_dir) {
  DurableStep();
  const LogKind log = StockLogKind(name);
  if (log == LogKind::kNone) return g_base->xDelete(g_base, name, sync_dir);
  const LogFiles files = FindLogFiles(name, log);
  if (files.ambiguous) {
    RefuseBothLogs(name);
    return SQLITE_IOERR_DELETE;
  }
  return g_base->xDelete(g_base, files.cipher_exists ? files.cipher_name.c_str() : name, sync_dir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  const LogKind log = StockLogKind(name);
  if (log == LogKind::kNone) return g_base->xAccess(g_base, name, flags, out);
  const LogFiles files = FindLogFiles(name, log);
  if (files.ambiguous) {
    RefuseBothLogs(name);
    return SQLITE_IOERR_ACCESS;
  }
  return g_base->xAccess(g_base, files.cipher_exists ? files.cipher_name.c_str() : name, flags,
                         out);
}
}  // namespace

sqlite3_vfs* BaseVfs() { return g_base; }

void SetDurableStepHook(DurableStepHook hook) { g_step_hook.store(hook); }

void SetBaseVfs(sqlite3_vfs* base) {
  RegisterCipherVfs();
  g_base = base != nullptr ? base : sqlite3_vfs_find("unix");
  SetVfsLayerBase(&g_vfs, g_base, static_cast<int>(sizeof(CipherFile)));
}

void DurableStep() {
  const DurableStepHook hook = g_step_hook.load(std::memory_order_relaxed);
  if (hook != nullptr) hook();
}

int MainState::PageSize() const {
  if (reader != nullptr && reader->page_size != 0) return reader->page_size;
  if (writer != nullptr) return writer->page_size;
  return 0;
}

void MainState::SetPlain() {
  reader = writer = nullptr;
  current.reset();
  next.reset();
  restoring = false;
}

void MainState::SetKeyed(std::unique_ptr<PageCipher> cipher) {
  next.reset();
  current = std::move(cipher);
  reader = writer = current.get();
  restoring = false;
}

CipherFile* MainFileOf(sqlite3* db, const char* schema) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods != &kMethods) {
    return nullptr;
  }
  CipherFile* f = AsCipher(file);
  return f->kind == FileKind::kMain ? f : nullptr;
}

}  // namespace cipher_internal

int RegisterCipherVfs() {
  using namespace cipher_internal;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (sqlite3_vfs_find(kCipherVfsName) != nullptr) return SQLITE_OK;
#ifndef VELMORA_CIPHER_EXTENSION
  // A loaded extension finds the engine running (a connection loaded it),
  // and its routine table has no way to start it.
  const int rc = sqlite3_initialize();
  if (rc != SQLITE_OK) return rc;
#endif
  g_base = sqlite3_vfs_find("unix");
  if (g_base == nullptr) g_base = sqlite3_vfs_find(nullptr);
  if (g_base == nullptr) return SQLITE_ERROR;
  MakeVfsLayer(&g_vfs, g_base, kCipherVfsName, static_cast<int>(sizeof(CipherFile)));
  g_vfs.xOpen = xOpen;
  g_vfs.xDelete = xDelete;
  g_vfs.xAccess = xAccess;
  return sqlite3_vfs_register(&g_vfs, 0);
}

void sqlite3_activate_see(const char*) {}

}  // namespace quorvane
