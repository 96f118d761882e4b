#include "core/cipher/cipher_wal_restart_guard.h"

namespace quorvane::cipher_internal {
namespace {

int ShmLock(sqlite3_file* real, int offset, int n, int flags) {
  return real->pMethods->iVersion >= 2 ? real->pMethods->xShmLock(real, offset, n, flags)
                                       : SQLITE_IOERR_SHMLOCK;
}

bool Covers(int offset, int n, int slot) { return offset <= slot && slot < offset + n; }

}  // namespace

int GuardedShmLock(WalRestartGuard& guard, sqlite3_file* real, int offset, int n, int flags) {
  const bool unlock = (flags & SQLITE_SHM_UNLOCK) != 0;
  const bool exclusive = (flags & SQLITE_SHM_EXCLUSIVE) != 0;
  const bool restart_slots = offset == kShmRestartOffset && n == kShmRestartCount;
  if (!unlock && exclusive && restart_slots && !guard.engine_holds_checkpoint) {
    int rc = ShmLock(real, kShmCheckpointLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
    if (rc != SQLITE_OK) return rc;  // busy: another connection is checkpointing
    rc = ShmLock(real, offset, n, flags);
    if (rc != SQLITE_OK) {
      ShmLock(real, kShmCheckpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
      return rc;
    }
    guard.restart_holds_checkpoint = true;
    return SQLITE_OK;
  }
  const int rc = ShmLock(real, offset, n, flags);
  if (unlock && restart_slots && guard.restart_holds_checkpoint) {
    // Released whatever the unlock answered: the engine does not retry it.
    guard.restart_holds_checkpoint = false;
    const int released =
        ShmLock(real, kShmCheckpointLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
    return rc != SQLITE_OK ? rc : released;
  }
  if (rc == SQLITE_OK && exclusive && Covers(offset, n, kShmCheckpointLock)) {
    guard.engine_holds_checkpoint = !unlock;
  }
  return rc;
}

}  // namespace quorvane::cipher_internal
