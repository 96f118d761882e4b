// The engine this program runs on (SQLite 3.40) can lose committed frames
// when one connection restarts the WAL while another connection is in a
// checkpoint: the checkpoint read the log's length before the restart, and
// then records that length as copied into the file, so a later checkpoint
// skips frames written after it. A connection restarts the log only while
// it holds the exclusive lock on read marks 1 to 4, and a checkpoint holds
// the checkpoint lock from before it reads the log's length until it ends.
//
// So a restart here first takes the checkpoint lock too, through the same
// lock bytes every connection of every process uses: when another
// connection holds it, the restart is refused as busy (the engine then
// appends to the log and restarts it with a later transaction); when it is
// taken, no checkpoint can begin until the restart is done. A connection
// that holds the checkpoint lock itself (its own RESTART or TRUNCATE
// checkpoint, or a recovery) restarts as the engine does.
#ifndef VELMORA_CORE_CIPHER_CIPHER_WAL_RESTART_GUARD_H_
#define VELMORA_CORE_CIPHER_CIPHER_WAL_RESTART_GUARD_H_

#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {

// The engine's shared-memory lock slots (wal.c), which no version changes.
inline constexpr int kShmCheckpointLock = 1;
inline constexpr int kShmFirstReadLock = 3;
inline constexpr int kShmReadLocks = 5;
// The lock a restart takes: read marks 1 to 4 at once.
inline constexpr int kShmRestartOffset = kShmFirstReadLock + 1;
inline constexpr int kShmRestartCount = kShmReadLocks - 1;

// What one connection's main file holds of the checkpoint lock. Zeroed
// memory is the state of a file that holds nothing.
struct WalRestartGuard {
  bool engine_holds_checkpoint;   // the engine took it (checkpoint, recovery)
  bool restart_holds_checkpoint;  // taken here for a restart in progress
};

// xShmLock of a layer's main file (a LayerFile), passed to the file beneath.
int GuardedShmLock(WalRestartGuard& guard, sqlite3_file* file, int offset, int n, int flags);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_WAL_RESTART_GUARD_H_
