/*
 * Guards the WAL restart of a layer's main file: an exclusive lock on read marks 1 to 4 first
 * takes the checkpoint lock unless the engine holds it, and the matching unlock gives it back.
 * Every request reaches the file beneath, and the guard's two flags carry state between calls.
 */
#include "core/cipher/cipher_wal_restart_guard.h"

#include "core/cipher/vfs_layer.h"

namespace quorvane::cipher_internal {
namespace {

// The lock as the file beneath the layer answers it.
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  static const sqlite3_io_methods kBeneath = PassThroughFileMethods();
  return kBeneath.xShmLock(file, offset, n, flags);
}

// True when slot lies in [offset, offset + n): offset 0 and n 2 cover slot 1.
bool Covers(int offset, int n, int slot) { return offset <= slot && slot < offset + n; }

}  // namespace

int GuardedShmLock(WalRestartGuard& guard, sqlite3_file* file, int offset, int n, int flags) {
  const bool unlock = (flags & SQLITE_SHM_UNLOCK) != 0;
  const bool exclusive = (flags & SQLITE_SHM_EXCLUSIVE) != 0;
  const bool restart_slots = offset == kShmRestartOffset && n == kShmRestartCount;
  if (!unlock && exclusive && restart_slots && !guard.engine_holds_checkpoint) {
    int rc = ShmLock(file, kShmCheckpointLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
    if (rc != SQLITE_OK) return rc;  // busy: another connection is checkpointing
    rc = ShmLock(file, offset, n, flags);
    if (rc != SQLITE_OK) {
      // Drops the checkpoint lock again so that a refused restart leaves nothing held.
      ShmLock(file, kShmCheckpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
      return rc;
    }
    guard.restart_holds_checkpoint = true;
    return SQLITE_OK;
  }
  const int rc = ShmLock(file, offset, n, flags);
  if (unlock && restart_slots && guard.restart_holds_checkpoint) {
    // Released whatever the unlock answered: the engine does not retry it.
    guard.restart_holds_checkpoint = false;
    const int released =
        ShmLock(file, kShmCheckpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
    return rc != SQLITE_OK ? rc : released;
  }
  // Only a successful exclusive lock or unlock that covers slot 1 changes what the engine holds.
  if (rc == SQLITE_OK && exclusive && Covers(offset, n, kShmCheckpointLock)) {
    guard.engine_holds_checkpoint = !unlock;
  }
  return rc;
}

}  // namespace quorvane::cipher_internal
