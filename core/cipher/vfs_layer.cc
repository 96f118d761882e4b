/*
 * Fills in a SQLite VFS that lies over another one, with calls forwarded unchanged. Each VFS call
 * takes the base VFS from the layer's pAppData and calls the base's method with the base itself as
 * its argument. Each file call takes LayerFile::real and calls that file's own methods.
 * MakeVfsLayer zeroes the layer, sets the forwarders and then calls SetVfsLayerBase. The layer
 * then installs its own xOpen and xDelete, and copies PassThroughFileMethods to override the calls
 * it handles itself.
 */
#include "core/cipher/vfs_layer.h"

#include <cstring>

namespace quorvane::cipher_internal {
namespace {

// The base is passed, not the layer, because the base's methods read their own struct, such as its
// pAppData.
int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return VfsBeneath(vfs)->xAccess(VfsBeneath(vfs), name, flags, out);
}
int xFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return VfsBeneath(vfs)->xFullPathname(VfsBeneath(vfs), name, n, out);
}
void* xDlOpen(sqlite3_vfs* vfs, const char* name) {
  return VfsBeneath(vfs)->xDlOpen(VfsBeneath(vfs), name);
}
void xDlError(sqlite3_vfs* vfs, int n, char* out) {
  VfsBeneath(vfs)->xDlError(VfsBeneath(vfs), n, out);
}
void (*xDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return VfsBeneath(vfs)->xDlSym(VfsBeneath(vfs), handle, symbol);
}
void xDlClose(sqlite3_vfs* vfs, void* handle) {
  VfsBeneath(vfs)->xDlClose(VfsBeneath(vfs), handle);
}
int xRandomness(sqlite3_vfs* vfs, int n, char* out) {
  return VfsBeneath(vfs)->xRandomness(VfsBeneath(vfs), n, out);
}
int xSleep(sqlite3_vfs* vfs, int us) { return VfsBeneath(vfs)->xSleep(VfsBeneath(vfs), us); }
int xCurrentTime(sqlite3_vfs* vfs, double* out) {
  return VfsBeneath(vfs)->xCurrentTime(VfsBeneath(vfs), out);
}
int xGetLastError(sqlite3_vfs* vfs, int n, char* out) {
  sqlite3_vfs* base = VfsBeneath(vfs);
  // This method is optional in a base VFS; without one, 0 is returned and no error text is
  // written.
  return base->xGetLastError != nullptr ? base->xGetLastError(base, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  sqlite3_vfs* base = VfsBeneath(vfs);
  // This slot exists only from sqlite3_vfs version 2 on. Without it, the Julian day from
  // xCurrentTime becomes milliseconds: 2460000.5 days × 86400000 = 212544043200000.
  if (base->iVersion >= 2 && base->xCurrentTimeInt64 != nullptr) {
    return base->xCurrentTimeInt64(base, out);
  }
  double now = 0;
  const int rc = base->xCurrentTime(base, &now);
  *out = static_cast<sqlite3_int64>(now * 86400000.0);
  return rc;
}

int xClose(sqlite3_file* f) {
  sqlite3_file* real = FileBeneath(f);
  // A file beneath whose pMethods is null was not opened by the base, so there is nothing to
  // close.
  return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  return FileBeneath(f)->pMethods->xRead(FileBeneath(f), buf, amt, off);
}
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  return FileBeneath(f)->pMethods->xWrite(FileBeneath(f), buf, amt, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return FileBeneath(f)->pMethods->xTruncate(FileBeneath(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  return FileBeneath(f)->pMethods->xSync(FileBeneath(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return FileBeneath(f)->pMethods->xFileSize(FileBeneath(f), size);
}
int xLock(sqlite3_file* f, int level) {
  return FileBeneath(f)->pMethods->xLock(FileBeneath(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
  return FileBeneath(f)->pMethods->xUnlock(FileBeneath(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return FileBeneath(f)->pMethods->xCheckReservedLock(FileBeneath(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return FileBeneath(f)->pMethods->xFileControl(FileBeneath(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return FileBeneath(f)->pMethods->xSectorSize(FileBeneath(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return FileBeneath(f)->pMethods->xDeviceCharacteristics(FileBeneath(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  sqlite3_file* r = FileBeneath(f);
  // Shared-memory methods exist only from io_methods version 2 on; an older file beneath gets an
  // error code instead of a call through a slot it lacks.
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, page, size, extend, out)
                                    : SQLITE_IOERR_SHMMAP;
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  sqlite3_file* r = FileBeneath(f);
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmLock(r, offset, n, flags)
                                    : SQLITE_IOERR_SHMLOCK;
}
void xShmBarrier(sqlite3_file* f) {
  sqlite3_file* r = FileBeneath(f);
  // The barrier returns nothing, so on an older file beneath it is skipped.
  if (r->pMethods->iVersion >= 2) r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* f, int del) {
  sqlite3_file* r = FileBeneath(f);
  // With no shared-memory support nothing was mapped, so unmapping succeeds.
  return r->pMethods->iVersion >= 2 ? r->pMethods->xShmUnmap(r, del) : SQLITE_OK;
}

}  // namespace

// The two trailing null slots are xFetch and xUnfetch, which belong to version 3 and are left out.
sqlite3_io_methods PassThroughFileMethods() {
  // Version 2: without memory mapping every read and write passes a layer.
  return {2,
          xClose,
          xRead,
          xWrite,
          xTruncate,
          xSync,
          xFileSize,
          xLock,
          xUnlock,
          xCheckReservedLock,
          xFileControl,
          xSectorSize,
          xDeviceCharacteristics,
          xShmMap,
          xShmLock,
          xShmBarrier,
          xShmUnmap,
          nullptr,
          nullptr};
}

void MakeVfsLayer(sqlite3_vfs* layer, sqlite3_vfs* base, const char* name, int file_size) {
  // Zeroing leaves xOpen, xDelete and every slot not set below null; the layer must set xOpen and
  // xDelete before it is registered.
  std::memset(layer, 0, sizeof(*layer));
  // Version 2 covers xCurrentTimeInt64; the version-3 system-call slots stay zero.
  layer->iVersion = 2;
  layer->zName = name;
  layer->xAccess = xAccess;
  layer->xFullPathname = xFullPathname;
  layer->xDlOpen = xDlOpen;
  layer->xDlError = xDlError;
  layer->xDlSym = xDlSym;
  layer->xDlClose = xDlClose;
  layer->xRandomness = xRandomness;
  layer->xSleep = xSleep;
  layer->xCurrentTime = xCurrentTime;
  layer->xGetLastError = xGetLastError;
  layer->xCurrentTimeInt64 = xCurrentTimeInt64;
  SetVfsLayerBase(layer, base, file_size);
}

void SetVfsLayerBase(sqlite3_vfs* layer, sqlite3_vfs* base, int file_size) {
  layer->pAppData = base;
  // SQLite allocates szOsFile bytes for each open file, so the block holds the layer's own bytes
  // and then the base's file; for example, 48 layer bytes over a base with szOsFile 120 give 168.
  layer->szOsFile = file_size + base->szOsFile;
  // Copied so that the layer accepts exactly the path lengths the base accepts.
  layer->mxPathname = base->mxPathname;
}

}  // namespace quorvane::cipher_internal
