#include "core/cipher/vfs_layer.h"

#include <cstring>

namespace quorvane::cipher_internal {
namespace {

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
  return base->xGetLastError != nullptr ? base->xGetLastError(base, n, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  sqlite3_vfs* base = VfsBeneath(vfs);
  if (base->iVersion >= 2 && base->xCurrentTimeInt64 != nullptr) {
    return base->xCurrentTimeInt64(base, out);
  }
  double now = 0;
  const int rc = base->xCurrentTime(base, &now);
  *out = static_cast<sqlite3_int64>(now * 86400000.0);
  return rc;
}

}  // namespace

void MakeVfsLayer(sqlite3_vfs* layer, sqlite3_vfs* base, const char* name, int file_size) {
  std::memset(layer, 0, sizeof(*layer));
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
  layer->szOsFile = file_size + base->szOsFile;
  layer->mxPathname = base->mxPathname;
}

}  // namespace quorvane::cipher_internal
